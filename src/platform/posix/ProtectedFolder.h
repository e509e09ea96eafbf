// The root copy's own folder for one run: under /var/lib/orvanel/elevated/, created by
// root with mode 0700, so nobody else can change what it holds. The copy's data folder
// lies inside it; what it takes from its caller is copied there. The run holds a lock on
// its folder for as long as it lives (and hands it to an installer it starts), so a
// folder whose lock is free belongs to a run that has ended, however it ended.
#pragma once

#include <string>

namespace orvanel::platform::posix {

// The run's folder, made and locked on first use ("" when it cannot be made safely: a
// parent not root's alone, a link in its place). Every other folder there whose run has
// ended is removed then.
const std::string& ProtectedRunFolder();

// Keeps `file` of the run's folder after the run, and the folder's lock with whatever
// is started next (an installer started from it still needs it). Any other `file`, ""
// say, keeps nothing again.
void KeepInProtectedRunFolder(const std::string& file);

// Removes the run's folder and what it holds, but a file kept. Safe to call from
// another thread while the run goes on: the folder is renamed out of its way first, so
// nothing the run makes afterwards lands in it, and it is never made again.
void RemoveProtectedRunFolder();

}  // namespace orvanel::platform::posix
