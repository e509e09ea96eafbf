// The common controls (comctl32, version 6 through the program's manifest), brought in
// only when a window is about to show. Loading them attaches the process to the
// desktop, connects it to the display and reads the visual theme: on Wine that is most
// of a second at start and more at exit, which a run that shows no window (an install
// from the command line) must not pay.
#pragma once

namespace orvanel::platform::win32 {

// Loads comctl32 once and registers its window classes (InitCommonControls), so that
// dialogs and message boxes look as the manifest asks. Without it the windows still
// show, with the system's plain controls.
void LoadCommonControls();

}  // namespace orvanel::platform::win32
