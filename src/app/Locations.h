// Where the program and its per-user files are, administrator rights, and the
// elevated relaunch.
#pragma once

#include "common/Text.h"
#include "platform/DataFolder.h"

namespace orvanel {

// Full path of the running executable (at most kMaxPathCharacters); empty on failure.
Text ModulePath();

// Makes the data folder when it is missing. One that cannot be made is said once
// through the diagnostics, and the run goes on: the prompt and the install work
// without it, only what they keep there (the ignore list, downloads) is lost.
void EnsureDataFolder(const Text& dataFolder);

// True when the process has administrator rights; throws platform::SystemError
// (with the system's error code) when the test itself fails.
bool IsUserAdmin();

// Has an elevated copy of Orvanel run `switchText` (its only argument). False when the
// copy is known not to have done its work (natively: it did not start or it failed),
// after telling the user so once unless the copy did; on Windows the copy reports its
// own failures and this is always true.
bool RelaunchElevated(const Text& switchText);

}  // namespace orvanel
