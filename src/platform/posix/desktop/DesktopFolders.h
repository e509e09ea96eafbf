// The desktop's data folders that a registering run reads and writes.
#pragma once

#include <string>
#include <vector>

namespace orvanel::platform::posix {

// The system's desktop data folders, as absolute paths, the first being where
// Orvanel's desktop file and MIME package go. A process that may believe its
// environment (a build that takes settings from it, not an elevated copy) takes
// ORVANEL_DESKTOP_DATA (folders separated by ':') when it is set, and reads its desktop
// through GIO as its environment says. Any other, and always the copy that pkexec
// starts, takes the administrator's "desktop_data" setting (the same form), else
// /usr/share and /usr/local/share, and makes GIO read exactly those from then on (and
// the machine's /etc/xdg for defaults, nothing of a user's), so that what it looks up
// is what it writes beside. Call before anything else asks GLib for its data folders.
const std::vector<std::string>& DesktopDataFolders();

// True when the desktop is not to follow the registry at all: the setting "desktop" is
// "off" (ORVANEL_DESKTOP where the environment is believed, else the administrator's).
// Then only the registry decides which extensions have a handler.
bool DesktopTurnedOff();

// The absolute entries of a ':'-separated list of folders, in order, without repeats.
std::vector<std::string> AbsoluteFolders(const std::string& list);

}  // namespace orvanel::platform::posix
