/*
 * Sets the tracking flag as the "private" value of the Orvanel key, relaunching an elevated copy
 * first when the process lacks administrator rights, then shows a box saying whether the write
 * worked.
 */
#include "app/Locations.h"
#include "app/Modes.h"
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "resources/ResourceIds.h"

namespace orvanel {
namespace {

namespace registry = platform::registry;
namespace ui = platform::ui;

// The flag lives in the class key that registration writes; it is never created here.
bool WriteTrackingFlag(Tracking wanted) {
  registry::Key key;
  if (registry::OpenKey(u"Orvanel", registry::Access::Write, key) != registry::Status::Ok)
    return false;
  // Off is stored as "1" and on as "0"; any status but Ok counts as not written.
  return registry::SetTextValue(key, u"private", wanted == Tracking::Off ? u"1" : u"0") ==
         registry::Status::Ok;
}

unsigned OutcomeTextId(Tracking wanted, bool written) {
  if (wanted == Tracking::Off) return written ? IDS_TRACKING_TURNED_OFF : IDS_TRACKING_OFF_FAILED;
  return written ? IDS_TRACKING_TURNED_ON : IDS_TRACKING_ON_FAILED;
}

}  // namespace

int RunTrackingSwitch(platform::InstanceHandle instance, const Text& switchText, Tracking wanted) {
  if (!IsUserAdmin()) {
    // The elevated copy shows its own outcome box, so here only whether it did its work decides
    // the exit code.
    return RelaunchElevated(switchText) ? 0 : kElevationFailedExitCode;
  }
  const bool written = WriteTrackingFlag(wanted);
  ui::ShowMessageBox(platform::LoadStringResource(instance, OutcomeTextId(wanted, written)),
                     u"Orvanel", ui::MessageButtons::Ok,
                     written ? ui::MessageIcon::Information : ui::MessageIcon::Error);
  return written ? 0 : -1;
}

}  // namespace orvanel
