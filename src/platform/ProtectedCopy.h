// Files that the user's process hands to its elevated copy. The elevated copy never
// works on them where the user can change them: it keeps its own copies in a folder
// that only administrators can write, hashed as they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/Text.h"

namespace orvanel::platform {

struct ProtectedFile {
  Text path;           // the copy, in a folder only administrators can write
  uint64_t size = 0;   // its length in bytes
  std::string sha256;  // the 32 bytes of its SHA-256 digest
};

// In an elevated copy: a copy of the caller's data-folder file `name`, which is removed
// from the caller's folder once handed over (in a run that was not started elevated for
// someone else, the caller is the process itself). Nothing when the file is missing, is
// no regular file (a link, a junction, a device), is longer than `maxBytes`, or the copy
// cannot be made.
std::optional<ProtectedFile> TakeFromCaller(const Text& name, uint64_t maxBytes);

// Starts a protected copy with the rights this process already holds (no second
// prompt); never waits. False when it could not be started.
bool StartProtected(const Text& path);

}  // namespace orvanel::platform
