#include "app/Locations.h"
#include "app/Modes.h"
#include "app/StoreOutcome.h"
#include "associations/Unregistration.h"

namespace orvanel {

int RunUninstall(Tracker& tracker) {
  if (!IsUserAdmin()) {
    return RelaunchElevated(u"-r") ? 0 : kElevationFailedExitCode;
  }
  const bool unregistered = UnassociateAll(DataFolderPath());
  tracker.ReportUninstall();
  return WithStoreOutcome("uninstall", unregistered ? 0 : -1);
}

}  // namespace orvanel
