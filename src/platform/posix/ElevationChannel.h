// The local socket between the user's process and the root copy that pkexec starts for
// it. The root copy never opens anything of the user's: it asks the user's process for a
// file of the user's data folder by name, and that process, with the user's own rights,
// opens it and hands the open file over (or refuses). The root copy's messages travel the
// other way and are shown by the user's process in the user's own frontend.
//
// Root copy to user (the root copy's standard output): "FILE <max> <name>\n" (hand it
// over), "TAKE <max> <name>\n" (hand it over, then remove it) and "MSG <icon>
// <caption>\t<text>\n" (backslash, line feed and tab escaped). User to root copy (its
// standard input, the same socket): "OPEN\n" with the open file attached, "LARGE\n"
// for a file over the limit, or "-\n" for none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace orvanel::platform::posix {

// What arrived of a file: its length and the SHA-256 of the copy that was made of it.
struct ReceivedFile {
  uint64_t size = 0;
  std::string sha256;
};

// In the root copy, before anything else: keeps standard input and output for the
// channel and points standard output at standard error, so that nothing else the root
// copy prints can reach the channel.
void OpenCallerChannel();

// What the caller does with a file once it has handed it over: keeps it in its data
// folder, or removes it there (a downloaded installer, so that it is started once).
enum class AfterHandOver { Keep, Remove };

// Asks the caller for its data-folder file `name` and copies the file handed over into
// `fd` (this process's own, open for reading and writing). Nothing when the caller
// refuses, hands over no regular file or one over `maxBytes` (of which nothing is
// copied), or stops answering for a minute; errno then says why: ENOENT for none,
// EFBIG for one over the limit, EPIPE when the channel broke. After a broken answer the
// channel is closed for good.
std::optional<ReceivedFile> RequestCallerFile(const std::string& name, uint64_t maxBytes,
                                              AfterHandOver after, int fd);

// True once the caller broke off: it closed the channel or answered out of turn. A run
// that lost its caller so cannot have done all it was asked.
bool CallerChannelBroken();

// Shows a message box with an OK button in the caller's frontend.
void SendCallerMessage(const Text& text, const Text& caption, ui::MessageIcon icon);

// In the user's process: starts `argv` (pkexec and its request) with the channel as its
// standard input and output, serves its requests from `dataFolder` and shows its
// messages until it ends.
struct ElevatedCopyEnd {
  // Its exit status (128 + the signal's number when a signal ended it); -1 when it could
  // not be started or waited for.
  int status = -1;
  // Whether it showed the user an error message of its own.
  bool showedError = false;
};
ElevatedCopyEnd RunElevatedCopy(const std::vector<std::string>& argv,
                                const std::string& dataFolder);

}  // namespace orvanel::platform::posix
