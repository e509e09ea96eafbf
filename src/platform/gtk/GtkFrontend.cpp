// Opening GTK, and the four windows as a frontend for the selector.
#include "platform/gtk/GtkFrontend.h"

#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/posix/Frontend.h"

namespace orvanel::platform::gtk {
namespace {

using Desktop = FrontendOfFunctions<&ShowMessageBox, &RunPrompt, &RunProgressWindow,
                                    &ShowApplicationChooser>;

std::string DisplayName() {
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value)
      return std::string(name) + "=\"" + value + "\"";
  }
  return "no DISPLAY or WAYLAND_DISPLAY";
}

bool OpenGtk() {
  // GTK would otherwise switch the whole process to the user's locale, and with it
  // how numbers are read and written; the core keeps the C locale. GTK's own
  // dialogs still speak the user's language.
  gtk_disable_setlocale();
  std::setlocale(LC_MESSAGES, "");
  // Pango reads the font configuration on a thread of its own, started with the font
  // map. Started here, that reading goes on while GTK opens the display and loads its
  // theme, rather than holding up the first text that a window measures.
  pango_cairo_font_map_get_default();
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace

Frontend* OpenGtkFrontend() {
  static Frontend* const frontend = []() -> Frontend* {
    if (!OpenGtk()) {
      Diagnose("GTK cannot open the display (" + DisplayName() +
                       "); using the terminal");
      return nullptr;
    }
    static Desktop desktop;
    return &desktop;
  }();
  return frontend;
}

}  // namespace orvanel::platform::gtk
