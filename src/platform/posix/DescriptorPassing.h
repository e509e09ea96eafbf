// Handing an open file from one process to another over a local socket, with a line
// of text that says what it is.
#pragma once

#include <optional>
#include <string>

namespace orvanel::platform::posix {

// Sends `line` (its line feed included) with `fd` attached; false when the socket
// takes neither.
bool SendLineWithDescriptor(int socket, const std::string& line, int fd);

// A line read from `socket` without its line feed, waiting at most `waitMs` for each
// byte, and the one descriptor that came with it (-1 for none), which belongs to the
// caller. Nothing when no whole line came, `socket` is no local socket, or more than
// one descriptor came (all of them are closed then).
struct LineWithDescriptor {
  std::string line;
  int fd = -1;
};
std::optional<LineWithDescriptor> ReceiveLineWithDescriptor(int socket, int waitMs,
                                                            size_t maxBytes);

}  // namespace orvanel::platform::posix
