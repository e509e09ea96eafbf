// The names under which Orvanel's own data lies in the desktop's folders.
#pragma once

namespace orvanel::platform::posix {

// Orvanel's desktop file, in <data folder>/applications/ (its desktop file ID).
inline constexpr char kDesktopFileId[] = "org.orvanel.Orvanel.desktop";
// Orvanel's MIME package, in <data folder>/mime/packages/.
inline constexpr char kMimePackageName[] = "org.orvanel.Orvanel.xml";
// The type Orvanel gives an extension that the MIME database does not know; the name
// others use for such types too.
inline constexpr char kOwnTypePrefix[] = "application/x-extension-";

}  // namespace orvanel::platform::posix
