// What keeps a root copy from being ended by the user who asked for it, and makes every
// way it can end clean up after it.
#pragma once

namespace orvanel::platform::posix {

// In the root copy, before anything else: leaves the caller's session, so that no
// terminal of the caller's can interrupt, stop or hang it up, and has every signal that
// could still end it (SIGINT, SIGQUIT, SIGHUP, SIGTERM, and its own alarm) taken by a thread
// of its own, which removes the run's folder and ends the copy with 128 + the signal.
// Threads started afterwards leave those signals to it.
void GuardRootCopy();

}  // namespace orvanel::platform::posix
