// The text of Orvanel's MIME package (freedesktop shared-mime-info): one type with one
// glob for each extension that the MIME database does not know.
#pragma once

#include <string>
#include <vector>

namespace orvanel::platform::posix {

// `extensions` as DesktopExtension gives them: nothing in them needs escaping.
std::string MimePackageText(const std::vector<std::string>& extensions);

}  // namespace orvanel::platform::posix
