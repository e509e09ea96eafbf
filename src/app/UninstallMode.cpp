/*
 * Removes the registration, relaunching elevated when not administrator, then has the desktop
 * follow the registry and reports the uninstall.
 */
#include "app/Locations.h"
#include "app/Modes.h"
#include "app/StoreOutcome.h"
#include "associations/Unregistration.h"
#include "platform/DesktopRegistration.h"

namespace orvanel {

int RunUninstall(Tracker& tracker) {
  if (!IsUserAdmin()) {
    return RelaunchElevated(u"-r") ? 0 : kElevationFailedExitCode;
  }
  const bool unregistered = UnassociateAll(DataFolderPath());
  const bool followed = platform::desktop::FollowRegistry();
  tracker.ReportUninstall();
  // Both steps must succeed for 0; a recorded store failure still forces -1.
  return WithStoreOutcome("uninstall", unregistered && followed ? 0 : -1);
}

}  // namespace orvanel
