/*
 * Finds the running executable, makes the data folder, tests for administrator rights and
 * relaunches an elevated copy, turning an elevation failure into false and, unless the copy
 * already told the user, into one error box.
 */
#include "app/Locations.h"

#include "app/ElevationMessage.h"
#include "common/MaxPath.h"
#include "platform/Diagnostics.h"
#include "platform/System.h"
#include "platform/Ui.h"

namespace orvanel {

Text ModulePath() {
  Text path = platform::ExecutablePath();
  // The system fills a buffer of MAX_PATH characters, the last for the null.
  if (path.size() > kMaxPathCharacters) path.resize(kMaxPathCharacters);
  return path;
}

void EnsureDataFolder(const Text& dataFolder) {
  if (platform::EnsureFolder(dataFolder)) return;
  platform::Diagnose("the data folder " + WideToUtf8(dataFolder) +
                     " could not be made; nothing can be kept in it this run");
}

bool IsUserAdmin() { return platform::IsAdministrator(); }

bool RelaunchElevated(const Text& switchText) {
  try {
    platform::StartElevated(ModulePath(), switchText);
    return true;
  } catch (const platform::ElevationError& error) {
    namespace ui = platform::ui;
    // The copy already showed its own message, so a second box here would only repeat it.
    if (error.copyToldTheUser()) return false;
    ui::ShowMessageBox(ElevationFailureMessage(switchText, error), u"Orvanel",
                       ui::MessageButtons::Ok, ui::MessageIcon::Error);
    return false;
  }
}

}  // namespace orvanel
