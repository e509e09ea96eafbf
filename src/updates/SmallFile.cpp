/*
 * Reads a whole file into a string under a length bound, and tells a file that fits apart from one
 * that is too long or cannot be read by reading one byte past the bound.
 */
#include "updates/SmallFile.h"

#include <cstdio>

#include "platform/Files.h"

namespace orvanel {

std::optional<std::string> ReadSmallFile(const Text& path, size_t maxBytes) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) return std::nullopt;
  // The extra byte is room to notice a longer file: with maxBytes 1024, a 1025-byte file fills all
  // 1025 bytes and is refused.
  std::string bytes(maxBytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || bytes.size() > maxBytes) return std::nullopt;
  return bytes;
}

}  // namespace orvanel
