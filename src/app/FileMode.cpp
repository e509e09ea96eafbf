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
// already, and the user is told once.
void InstallNewerProgram(platform::InstanceHandle instance) {
  switch (DownloadUpdate()) {
    case UpdateDownload::Ready:
      RelaunchElevated(kUpdateSwitch);
      return;
    case UpdateDownload::Refused:
      ShowUpdateRefused(instance);
      return;
    case UpdateDownload::Failed:
      ui::ShowMessageBox(platform::LoadStringResource(instance, IDS_UPDATE_NOT_DOWNLOADED),
                         platform::LoadStringResource(instance, IDS_UPDATE_CAPTION),
                         ui::MessageButtons::Ok, ui::MessageIcon::Error);
      return;
  }
}

// A newer Orvanel is offered first; only without one is the catalogue checked.
void OfferUpdate(platform::InstanceHandle instance) {
  if (SoftwareUpdateAvailable()) {
    if (UserWantsUpdate(instance)) InstallNewerProgram(instance);
  } else if (CatalogueUpdateAvailable()) {
    if (UserWantsUpdate(instance)) RelaunchElevatedInstall();
  }
}

}  // namespace

int RunFileMode(platform::InstanceHandle instance, const Text& filePath) {
  platform::EnsureFolder(ProcessDataFolder());
  ShowPrompt(instance, filePath, ProcessDataFolder());
  OfferUpdate(instance);
  return 0;
}

}  // namespace orvanel
