// The text of Orvanel's desktop file (freedesktop desktop entry): an application the
// desktop starts with one file, shown in no menu, that declares the given types.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanel::platform::posix {

// Nothing when the program's path cannot be written into an Exec line (a control
// character or text that is not UTF-8).
std::optional<std::string> DesktopEntryText(const std::string& program,
                                            const std::vector<std::string>& types);

}  // namespace orvanel::platform::posix
