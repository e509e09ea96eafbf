// Reading and writing file descriptors whole, across interruptions.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace orvanel::platform::posix {

// Writes all `size` bytes; false when the descriptor takes no more.
bool WriteAll(int fd, const char* data, size_t size);

// Reads up to `size` bytes, waiting at most `waitMs` for the first (-1: no limit). The
// count read, 0 at the end, -1 on an error or a wait that ran out.
ssize_t ReadSome(int fd, char* data, size_t size, int waitMs);

}  // namespace orvanel::platform::posix
