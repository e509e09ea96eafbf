// Copying bytes from one descriptor to another while hashing them, in one pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvanel::platform::posix {

// Copies exactly `size` bytes from `in` to `out`, waiting at most `waitMs` for each
// block of input (-1: no limit). The SHA-256 of the bytes, or nothing when fewer
// arrived or a write failed.
std::optional<std::string> CopyHashed(int in, int out, uint64_t size, int waitMs);

}  // namespace orvanel::platform::posix
