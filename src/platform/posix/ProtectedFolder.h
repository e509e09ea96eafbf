// The root copy's own folder for one run: under /var/lib/orvanel/elevated/, created by
// root with mode 0700, so nobody else can change what it holds. The copy's data folder
// lies inside it; what it takes from its caller is copied there.
#pragma once

#include <string>

namespace orvanel::platform::posix {

// The run's folder, made on first use ("" when it cannot be made safely: a parent not
// root's alone, a link in its place). Folders that earlier runs kept more than a day
// ago are removed then.
const std::string& ProtectedRunFolder();

// Keeps the run's folder after the run (an installer started from it still needs it).
void KeepProtectedRunFolder();

// Removes the run's folder and what it holds, unless it is kept.
void RemoveProtectedRunFolder();

}  // namespace orvanel::platform::posix
