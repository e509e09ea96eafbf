#include "LogReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace orvanel::report {

bool ReadLines(std::FILE* file, size_t maxLineBytes,
               const std::function<void(std::string_view)>& onLine,
               const std::function<void()>& onOverlong) {
  constexpr size_t kPieceBytes = 1 << 20;
  std::vector<char> piece(kPieceBytes);
  std::string pending;      // the start of a line that began in an earlier piece
  bool overlong = false;    // passing over the rest of a line that is too long
  for (;;) {
    const size_t got = std::fread(piece.data(), 1, piece.size(), file);
    if (got == 0) break;
    const char* at = piece.data();
    const char* end = at + got;
    while (at < end) {
      const char* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
      const char* lineEnd = newline ? newline : end;
      const size_t length = lineEnd - at;
      if (!overlong) {
        if (pending.size() + length > maxLineBytes) {
          overlong = true;
          pending.clear();
        } else if (newline && pending.empty()) {
          onLine(std::string_view(at, length));  // the common case: no copy
        } else {
          pending.append(at, length);
          if (newline) {
            onLine(pending);
            pending.clear();
          }
        }
      }
      if (!newline) break;
      if (overlong) {
        onOverlong();
        overlong = false;
      }
      at = newline + 1;
    }
  }
  if (std::ferror(file)) return false;
  if (overlong) onOverlong();
  else if (!pending.empty()) onLine(pending);
  return true;
}

}  // namespace orvanel::report
