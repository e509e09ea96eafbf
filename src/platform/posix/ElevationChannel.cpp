#include "platform/posix/ElevationChannel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Diagnostics.h"
#include "platform/posix/DescriptorIo.h"
#include "platform/posix/DescriptorPassing.h"
#include "platform/posix/HashedCopy.h"
#include "platform/posix/OwnedDescriptor.h"

namespace orvanel::platform::posix {
namespace {

// How long the root copy waits for the caller to go on before it gives up.
constexpr int kCallerSilenceMs = 60000;
// How long copying a file handed over may take at most. A file on a file system that its
// owner serves (FUSE) can hold a read for ever; the alarm then ends the root copy as any
// signal does (its run folder removed), with nothing started.
constexpr unsigned kCopySeconds = 600;
constexpr size_t kMaxLineBytes = 4096;
// The answer that hands a file over; it comes with the open file attached.
constexpr char kOpenAnswer[] = "OPEN";
// The answer for a file that is there but larger than the root copy takes.
constexpr char kTooLargeAnswer[] = "LARGE";

struct Channel {
  OwnedDescriptor in;
  OwnedDescriptor out;
  bool broken = false;  // the caller stopped answering as it must
};

Channel& CallerChannel() {
  static Channel channel;
  return channel;
}

// Closed for good: a run that lost its caller so cannot have done all it was asked.
void Break(Channel& channel) {
  channel.in.Close();
  channel.out.Close();
  channel.broken = true;
}

// One line without its line feed, read a byte at a time so that nothing after it is
// taken from the pipe.
std::optional<std::string> ReadLine(int fd, int waitMs) {
  std::string line;
  char c;
  while (line.size() <= kMaxLineBytes) {
    if (ReadSome(fd, &c, 1, waitMs) != 1) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

std::optional<uint64_t> ParseSize(const std::string& digits) {
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\t') escaped += "\\t";
    else escaped.push_back(c);
  }
  return escaped;
}

std::string Unescaped(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    plain.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
  }
  return plain;
}

// A message's paragraphs run on in one diagnostic line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c != '\n') line.push_back(c);
    else if (!line.empty() && line.back() != ' ') line.push_back(' ');
  }
  return line;
}

// A plain file name: no folder part, nothing that leaves the data folder.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The user's side of one request: the open file, when it is a regular file of at most
// `maxBytes`, else a refusal. Opened without blocking, so a FIFO cannot hold it. A file
// taken is removed at once, but stays open here: whoever closes the last hold on a
// large removed file waits while its pages and blocks are freed, which is better done
// once the root copy has ended than by the root copy meanwhile. An answer that cannot
// be written means the copy has hung up: the serving loop then reads what it said before
// that and its end, so the failed write needs no handling of its own.
OwnedDescriptor ServeFile(int channel, const std::string& folder, const std::string& request) {
  const size_t firstSpace = request.find(' ');
  const size_t secondSpace = request.find(' ', firstSpace + 1);
  const std::string verb = request.substr(0, firstSpace);
  const auto maxBytes = secondSpace == std::string::npos
                            ? std::nullopt
                            : ParseSize(request.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  const std::string name = secondSpace == std::string::npos ? "" : request.substr(secondSpace + 1);
  const std::string path = folder + name;
  OwnedDescriptor file;
  struct stat info {};
  if (maxBytes && IsPlainFileName(name)) {
    file = OwnedDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > *maxBytes) {
    const bool tooLarge = file.valid() && S_ISREG(info.st_mode);
    const std::string answer = tooLarge ? std::string(kTooLargeAnswer) + "\n" : "-\n";
    static_cast<void>(WriteAll(channel, answer.data(), answer.size()));  // see above
    return OwnedDescriptor();
  }
  // The root copy reads the file itself, at its own offsets, and hashes its own copy.
  const bool handed =
      SendLineWithDescriptor(channel, std::string(kOpenAnswer) + "\n", file.get());
  if (!handed || verb != "TAKE") return OwnedDescriptor();
  // The copy has the file, but it stays in the user's data folder: say so.
  if (unlink(path.c_str()) != 0)
    Diagnose(path + " was handed to the elevated copy but could not be removed: " +
             std::strerror(errno));
  return file;
}

// True when it was an error message.
bool ShowRelayedMessage(const std::string& line) {
  // "MSG <icon> <caption>\t<text>"
  const size_t space = line.find(' ', 4);
  const size_t tab = line.find('\t');
  if (space == std::string::npos || tab == std::string::npos || tab < space) return false;
  const std::string icon = line.substr(4, space - 4);
  const Text caption = Utf8ToWide(Unescaped(line.substr(space + 1, tab - space - 1)));
  const Text text = Utf8ToWide(Unescaped(line.substr(tab + 1)));
  ui::ShowMessageBox(text, caption, ui::MessageButtons::Ok,
                     icon == "error" ? ui::MessageIcon::Error : ui::MessageIcon::Information);
  return icon == "error";
}

}  // namespace

void OpenCallerChannel() {
  Channel& channel = CallerChannel();
  channel.in = OwnedDescriptor(fcntl(0, F_DUPFD_CLOEXEC, 3));
  channel.out = OwnedDescriptor(fcntl(1, F_DUPFD_CLOEXEC, 3));
  // Anything else written to standard output (the analytics answer, say) goes where
  // the diagnostics go; standard input is of no further use.
  dup2(2, 1);
  const OwnedDescriptor null(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (null.valid()) dup2(null.get(), 0);
  signal(SIGPIPE, SIG_IGN);
}

std::optional<ReceivedFile> RequestCallerFile(const std::string& name, uint64_t maxBytes,
                                              AfterHandOver after, int fd) {
  Channel& channel = CallerChannel();
  if (!channel.in.valid() || !IsPlainFileName(name)) {
    errno = channel.in.valid() ? EINVAL : EPIPE;
    return std::nullopt;
  }
  const std::string request =
      std::string(after == AfterHandOver::Remove ? "TAKE " : "FILE ") + std::to_string(maxBytes) + " " + name + "\n";
  if (!WriteAll(channel.out.get(), request.data(), request.size())) {
    Break(channel);
    errno = EPIPE;
    return std::nullopt;
  }
  const auto answer =
      ReceiveLineWithDescriptor(channel.in.get(), kCallerSilenceMs, kMaxLineBytes);
  // What was handed over is the caller's: it may be anything, and may change while it
  // is copied. Only the copy is hashed, and only a regular file within the limit taken.
  const OwnedDescriptor file(answer ? answer->fd : -1);
  if (answer && !file.valid() && (answer->line == "-" || answer->line == kTooLargeAnswer)) {
    errno = answer->line == "-" ? ENOENT : EFBIG;
    return std::nullopt;
  }
  if (!answer || answer->line != kOpenAnswer || !file.valid()) {
    Break(channel);
    errno = EPIPE;
    return std::nullopt;
  }
  struct stat info {};
  std::optional<ReceivedFile> received;
  int error = EINVAL;
  if (fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    error = size > maxBytes ? EFBIG : EIO;
    if (size <= maxBytes) {
      signal(SIGALRM, SIG_DFL);
      alarm(kCopySeconds);
      const auto sha256 = CopyHashed(file.get(), fd, size);
      alarm(0);
      if (sha256) received = ReceivedFile{size, *sha256};
    }
  }
  if (!received) errno = error;
  return received;
}

bool CallerChannelBroken() { return CallerChannel().broken; }

void SendCallerMessage(const Text& text, const Text& caption, ui::MessageIcon icon) {
  Channel& channel = CallerChannel();
  const std::string line = std::string("MSG ") +
                           (icon == ui::MessageIcon::Error ? "error" : "info") + " " +
                           Escaped(WideToUtf8(caption)) + "\t" + Escaped(WideToUtf8(text)) + "\n";
  if (channel.out.valid() && WriteAll(channel.out.get(), line.data(), line.size())) return;
  // The caller is gone, but standard error is the one pkexec was given, the user's:
  // the message is not lost, and the run counts as broken off.
  if (channel.out.valid()) Break(channel);
  Diagnose(WideToUtf8(caption) + ": " + OneLine(WideToUtf8(text)));
}

ElevatedCopyEnd RunElevatedCopy(const std::vector<std::string>& argv,
                                const std::string& dataFolder) {
  ElevatedCopyEnd end;
  if (argv.empty()) return end;
  // A local socket, so that files can be handed over open.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return end;
  OwnedDescriptor ours(ends[0]);
  OwnedDescriptor copys(ends[1]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(copys.get(), 0);
    dup2(copys.get(), 1);
    execv(args[0], args.data());
    _exit(127);
  }
  copys.Close();
  if (child < 0) return end;
  // The copy may end while a file is on its way to it.
  const auto previous = signal(SIGPIPE, SIG_IGN);
  // The copy may wait as long as the administrator takes to answer: no time limit here.
  std::vector<OwnedDescriptor> taken;
  while (const auto line = ReadLine(ours.get(), -1)) {
    if (line->rfind("FILE ", 0) == 0 || line->rfind("TAKE ", 0) == 0) {
      if (OwnedDescriptor file = ServeFile(ours.get(), dataFolder, *line); file.valid())
        taken.push_back(std::move(file));
    } else if (line->rfind("MSG ", 0) == 0) {
      if (ShowRelayedMessage(*line)) end.showedError = true;
    }
  }
  ours.Close();
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  taken.clear();
  signal(SIGPIPE, previous);
  if (waited == child) end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return end;
}

}  // namespace orvanel::platform::posix
