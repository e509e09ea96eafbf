#include "app/Locations.h"
#include "app/Modes.h"
#include "app/StoreOutcome.h"
#include "associations/Unregistration.h"
#include "platform/DesktopRegistration.h"

namespace orvanel {

int RunUninstall(Tracker& tracker) {
  if (!IsUserAdmin()) {
    RelaunchElevated(u"-r");
    return 0;
  }
  const bool unregistered = UnassociateAll(DataFolderPath());
  const bool followed = platform::desktop::FollowRegistry();
  tracker.ReportUninstall();
  return WithStoreOutcome("uninstall", unregistered && followed ? 0 : -1);
}

}  // namespace orvanel
