// One file of Orvanel's in a desktop folder: put in place whole, or removed.
#pragma once

#include <string>

namespace orvanel::platform::posix {

enum class FileChange { Unchanged, Changed, Failed };

// Makes the file hold exactly `content` (mode 0644), creating its folders (0755): a new
// file is written beside it and renamed over it, so that readers see the old text or
// the new one, never a part. Unchanged when it held that already.
FileChange PutFile(const std::string& folder, const std::string& name, const std::string& content);

// Removes the file; Unchanged when there was none.
FileChange RemoveFile(const std::string& folder, const std::string& name);

}  // namespace orvanel::platform::posix
