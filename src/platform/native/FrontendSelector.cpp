/*
 * Picks the frontend for this run from ORVANEL_FRONTEND and the display variables, once, on first
 * use. An elevated copy ignores its environment and always gets the relaying frontend.
 */
#include "platform/native/FrontendSelector.h"

#include <cstdlib>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/SystemSettings.h"
#include "platform/native/ElevatedFrontend.h"
#include "platform/gtk/GtkFrontend.h"
#include "platform/terminal/TerminalFrontend.h"

namespace orvanel::platform::native {
namespace {

std::string FrontendSetting() {
  const char* value = std::getenv("ORVANEL_FRONTEND");
  // Unset and empty become the same "", which IsKnown accepts and Choose reads as "decide by
  // display".
  return value ? value : "";
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

bool DisplayAvailable() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool IsKnown(const std::string& name) {
  return name.empty() || name == "terminal" || name == "gtk";
}

Frontend& Choose(const std::string& name) {
  // "gtk" tries GTK even with no display variable set; GTK then fails, and the terminal is used.
  // "terminal" always goes to the terminal.
  const bool desktop = name == "gtk" || (name.empty() && DisplayAvailable());
  if (desktop) {
    if (Frontend* gtk = gtk::OpenGtkFrontend()) return *gtk;
  }
  return terminal::TerminalFrontend();
}

}  // namespace

bool FrontendSettingIsKnown() {
  // The elevated copy never reads the variable, so whatever value it was handed is not checked
  // here.
  if (IsElevatedCopy()) return true;
  const std::string name = FrontendSetting();
  if (IsKnown(name)) return true;
  Diagnose("ORVANEL_FRONTEND=\"" + name +
                   "\" names no frontend (known: terminal, gtk)");
  return false;
}

Frontend& ActiveFrontend() {
  // A root copy started for a user never connects to a display.
  static Frontend& frontend = IsElevatedCopy() ? ElevatedFrontend() : Choose(FrontendSetting());
  return frontend;
}

}  // namespace orvanel::platform::native
