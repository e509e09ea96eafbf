#include "app/Locations.h"
#include "app/Modes.h"
#include "app/StoreOutcome.h"
#include "associations/Associator.h"
#include "associations/CatalogueBounds.h"
#include "common/DataFiles.h"
#include "common/ProgramInfo.h"
#include "platform/DesktopRegistration.h"
#include "platform/Diagnostics.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "platform/SystemSettings.h"
#include "platform/Ui.h"
#include "updates/DownloadDialog.h"
#include "updates/VersionChecks.h"

namespace orvanel {
namespace {

// A newer catalogue replaces the local one before registration reads it; the new
// data version is recorded only when the catalogue really arrived. A version that
// could not be recorded leaves none, so the catalogue is offered again next time.
void RefreshCatalogue() {
  if (!CatalogueUpdateAvailable()) return;
  if (!RunDownloadDialog(DownloadSiteBase() + u"/extensions.txt", kCatalogueFileName)) return;
  if (!SaveDataVersion()) {
    platform::Diagnose(
        "the new catalogue's version could not be recorded in data_version.txt; "
        "the catalogue will be offered again");
  }
}

// A copy with administrator rights registers machine-wide what the user who asked for
// it handed over: a catalogue beyond any real one is refused whole, before anything is
// written, and the user is told.
bool CatalogueRefused(const Text& dataFolder) {
  if (!platform::IsElevatedCopy()) return false;
  const CatalogueSize size = MeasureCatalogue(dataFolder);
  if (size == CatalogueSize::Within) return false;
  const Text what = size == CatalogueSize::TooLarge
                        ? u"is larger than 1 MiB"
                        : u"lists more than " +
                              WidenBytes(std::to_string(kMaxCatalogueExtensions)) + u" extensions";
  platform::ui::ShowMessageBox(
      u"The catalogue of extensions (extensions.txt) " + what +
          u", more than any real catalogue, and was refused: nothing was registered. Remove "
          u"extensions.txt and data_version.txt from Orvanel's data folder and install again "
          u"to fetch the site's catalogue.",
      u"Orvanel", platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
  return true;
}

}  // namespace

bool RelaunchElevatedInstall() {
  // The catalogue is the user's: it is fetched here, with the user's rights and
  // windows, and the elevated copy reads it from the user's data folder.
  EnsureDataFolder(DataFolderPath());
  RefreshCatalogue();
  return RelaunchElevated(u"-i");
}

int RunInstall(platform::InstanceHandle& instance, Tracker& tracker) {
  if (!IsUserAdmin()) {
    return RelaunchElevatedInstall() ? 0 : kElevationFailedExitCode;
  }
  const Text dataFolder = DataFolderPath();
  EnsureDataFolder(dataFolder);
  Associator associator(ModulePath(), instance, dataFolder);
  RefreshCatalogue();
  if (CatalogueRefused(dataFolder)) return -1;

  const bool registered = associator.AddOpenWithVerb() && associator.RegisterProgId();
  // Not the install's result: an extension whose key the registry refuses is passed
  // over like one that has a handler, and a missing catalogue leaves the verb and the
  // class; a store that failed meanwhile was noted and ends the install at -1 below.
  if (registered) associator.AssociateCatalogue();
  // The desktop follows whatever the registry now holds, even a registration cut short.
  const bool followed = platform::desktop::FollowRegistry();

  tracker.ReportInstall();
  return WithStoreOutcome("install", registered && followed ? 0 : -1);
}

}  // namespace orvanel
