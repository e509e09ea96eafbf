// Files of the data folder, named by text paths. Always opened in byte mode:
// the callers handle line ends themselves, identically on every platform.
#pragma once

#include <cstdio>

#include "common/Text.h"

namespace orvanel::platform {

// fopen with a text path ("rb", "wb", "ab", ...); null when it cannot be opened, with
// errno EFBIG for a file that the user who asked an elevated copy for it has, but larger
// than such a copy takes of it.
std::FILE* OpenFile(const Text& path, const char* mode);

// Creates a new, empty file whose name is `pathPrefix` followed by a few random
// characters, failing rather than opening anything that already has the name (a file,
// a link): each download gets a file of its own. Its path, or empty.
Text CreateUniqueFile(const Text& pathPrefix);

// Puts `source` in place of `target` in one step: afterwards either the old target
// or the new file is there, never neither.
bool ReplaceFile(const Text& source, const Text& target);

// Removes the file (never a folder); true when it was removed. A file that is not there
// answers false like any other failure: a caller that only wants it gone may ignore that.
bool RemoveFile(const Text& path);

}  // namespace orvanel::platform
