// Reads a log line by line in fixed-size pieces, so that memory stays the same however
// long the log or any line in it is.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace orvanel::report {

// Calls `onLine` with each line of `file` (without its "\n"; a last line without one
// too) and `onOverlong` once for each line longer than `maxLineBytes`, which is
// passed over unread. False when reading failed.
bool ReadLines(std::FILE* file, size_t maxLineBytes,
               const std::function<void(std::string_view)>& onLine,
               const std::function<void()>& onOverlong);

}  // namespace orvanel::report
