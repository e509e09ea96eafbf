// The desktop's own data about file types, beside the registry. On Windows the shell
// reads HKEY_CLASSES_ROOT itself, so there is nothing beside it; natively file managers,
// xdg-open and gio open read the freedesktop MIME database and desktop files, which are
// made to follow what Orvanel registers.
#pragma once

#include "common/Text.h"

namespace orvanel::platform::desktop {

// True when the desktop already opens files of this extension (without dot) with an
// application other than Orvanel, whatever the registry holds for it.
bool OpensExtension(const Text& extension);

// Brings the desktop's data in line with what the registry holds for Orvanel now: its
// file types after an install, nothing of Orvanel's after an uninstall. False when the
// desktop could not be brought in line (why goes to Diagnose).
bool FollowRegistry();

}  // namespace orvanel::platform::desktop
