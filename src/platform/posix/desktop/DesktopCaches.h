// The caches that the desktop reads instead of the data beside them: the compiled MIME
// database (update-mime-database) and the types' applications (update-desktop-database).
#pragma once

#include <string>

namespace orvanel::platform::posix {

// Compiles the MIME database of <dataFolder>/mime from its packages.
bool RefreshMimeDatabase(const std::string& dataFolder);

// Rewrites the applications' cache of <dataFolder>/applications.
bool RefreshDesktopDatabase(const std::string& dataFolder);

}  // namespace orvanel::platform::posix
