#include "app/Locations.h"
#include "app/Modes.h"
#include "platform/DataFolder.h"
#include "platform/System.h"
#include "platform/Ui.h"
#include "prompt/Prompt.h"
#include "resources/ResourceIds.h"
#include "updates/SignedUpdate.h"
#include "updates/VersionChecks.h"

namespace orvanel {
namespace {

namespace ui = platform::ui;

bool UserWantsUpdate(platform::InstanceHandle instance) {
  const Text caption = platform::LoadStringResource(instance, IDS_UPDATE_CAPTION);
  const Text question = platform::LoadStringResource(instance, IDS_UPDATE_QUESTION);
  return ui::ShowMessageBox(question, caption, ui::MessageButtons::YesNo,
                            ui::MessageIcon::Information) == ui::MessageResult::Yes;
}

// The installer is never started from here: an elevated copy of Orvanel takes its own
// copy, verifies that and starts it. An update that cannot pass is thrown away here
// already, and the user is told once. False only when the elevated copy did not do its
// work.
bool InstallNewerProgram(platform::InstanceHandle instance) {
  switch (DownloadUpdate()) {
    case UpdateDownload::Ready:
      return RelaunchElevated(kUpdateSwitch);
    case UpdateDownload::Refused:
      ShowUpdateRefused(instance);
      return true;
    case UpdateDownload::Failed:
      ui::ShowMessageBox(platform::LoadStringResource(instance, IDS_UPDATE_NOT_DOWNLOADED),
                         platform::LoadStringResource(instance, IDS_UPDATE_CAPTION),
                         ui::MessageButtons::Ok, ui::MessageIcon::Error);
      return true;
  }
  return true;
}

// A newer Orvanel is offered first; only without one is the catalogue checked. False
// when an accepted offer's elevated copy did not do its work.
bool OfferUpdate(platform::InstanceHandle instance) {
  if (SoftwareUpdateAvailable()) {
    if (UserWantsUpdate(instance)) return InstallNewerProgram(instance);
  } else if (CatalogueUpdateAvailable()) {
    if (UserWantsUpdate(instance)) return RelaunchElevatedInstall();
  }
  return true;
}

}  // namespace

int RunFileMode(platform::InstanceHandle instance, const Text& filePath) {
  const Text dataFolder = DataFolderPath();
  EnsureDataFolder(dataFolder);
  ShowPrompt(instance, filePath, dataFolder);
  return OfferUpdate(instance) ? 0 : kElevationFailedExitCode;
}

}  // namespace orvanel
