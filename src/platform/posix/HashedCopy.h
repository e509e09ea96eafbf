// Copying a file that another process handed over into a file of this process's own,
// and hashing the copy: what is verified is what was copied, whatever the source does
// meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvanel::platform::posix {

// Copies the first `size` bytes of the regular file `in` into `out` (this process's own
// file, open for reading and writing, that nobody else can change) and returns the
// SHA-256 of what `out` then holds. `in` is read at offsets of this copy's own, so a
// process that shares its position cannot move it. Nothing when fewer bytes came or a
// write failed.
std::optional<std::string> CopyHashed(int in, int out, uint64_t size);

}  // namespace orvanel::platform::posix
