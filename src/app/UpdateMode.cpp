/*
 * Runs update mode: a copy without administrator rights relaunches itself elevated with the update
 * switch, and an elevated copy starts the verified update or shows the refusal message.
 */
#include "app/Locations.h"
#include "app/Modes.h"
#include "platform/Ui.h"
#include "resources/ResourceIds.h"
#include "updates/SignedUpdate.h"

namespace orvanel {

namespace ui = platform::ui;

void ShowUpdateRefused(platform::InstanceHandle instance) {
  ui::ShowMessageBox(platform::LoadStringResource(instance, IDS_UPDATE_UNVERIFIED),
                     platform::LoadStringResource(instance, IDS_UPDATE_CAPTION),
                     ui::MessageButtons::Ok, ui::MessageIcon::Error);
}

int RunUpdate(platform::InstanceHandle instance) {
  if (!IsUserAdmin()) {
    // Returns 0 once the elevated copy is launched, and this copy does no update itself.
    return RelaunchElevated(kUpdateSwitch) ? 0 : kElevationFailedExitCode;
  }
  if (StartVerifiedUpdate()) return 0;
  ShowUpdateRefused(instance);
  return -1;
}

}  // namespace orvanel
