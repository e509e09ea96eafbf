#include "app/Locations.h"
#include "app/Modes.h"
#include "app/StoreOutcome.h"
#include "associations/Associator.h"
#include "common/DataFiles.h"
#include "common/ProgramInfo.h"
#include "platform/DesktopRegistration.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "updates/DownloadDialog.h"
#include "updates/VersionChecks.h"

namespace orvanel {
namespace {

// A newer catalogue replaces the local one before registration reads it; the new
// data version is recorded only when the catalogue really arrived.
void RefreshCatalogue() {
  if (!CatalogueUpdateAvailable()) return;
  if (RunDownloadDialog(DownloadSiteBase() + u"/extensions.txt", kCatalogueFileName))
    SaveDataVersion();
}

}  // namespace

void RelaunchElevatedInstall() {
  // The catalogue is the user's: it is fetched here, with the user's rights and
  // windows, and the elevated copy reads it from the user's data folder.
  platform::EnsureFolder(ProcessDataFolder());
  RefreshCatalogue();
  RelaunchElevated(u"-i");
}

int RunInstall(platform::InstanceHandle& instance, Tracker& tracker) {
  if (!IsUserAdmin()) {
    RelaunchElevatedInstall();
    return 0;
  }
  platform::EnsureFolder(ProcessDataFolder());
  Associator associator(ModulePath(), instance, DataFolderPath());
  RefreshCatalogue();

  const bool registered = associator.AddOpenWithVerb() && associator.RegisterProgId();
  if (registered) associator.AssociateCatalogue();
  // The desktop follows whatever the registry now holds, even a registration cut short.
  const bool followed = platform::desktop::FollowRegistry();

  tracker.ReportInstall();
  return WithStoreOutcome("install", registered && followed ? 0 : -1);
}

}  // namespace orvanel
