/*
 * Builds the error text for an elevated relaunch that did not do its work: a sentence naming what
 * the switch would have changed, a blank line, then the reason drawn from the elevation failure.
 */
#include "app/ElevationMessage.h"

#include <string>

#include "app/Modes.h"

namespace orvanel {
namespace {

Text WhatDidNotHappen(const Text& switchText) {
  if (switchText == u"-i") return u"Orvanel was not registered for any file type.";
  if (switchText == u"-r") return u"Orvanel's registration was not removed.";
  if (switchText == u"-t=off") return u"Tracking was not turned off.";
  if (switchText == u"-t=on") return u"Tracking was not turned on.";
  if (switchText == kUpdateSwitch) return u"The update was not installed.";
  // Any other switch text gets this general sentence, so the message never opens empty.
  return u"Nothing was changed.";
}

Text Why(const platform::ElevationError& error) {
  switch (error.failure()) {
    case platform::ElevationFailure::Unavailable:
      return u"Administrator rights could not be asked for: /usr/bin/pkexec is missing or "
             u"could not be started. Install the pkexec package and try again.";
    case platform::ElevationFailure::Dismissed:
      return u"The request for administrator rights was dismissed.";
    case platform::ElevationFailure::NotAuthorized:
      return u"Administrator rights were not granted: the request was refused or could not "
             u"be authenticated, or the system does not know Orvanel's action "
             u"org.orvanel.register (is Orvanel installed from its package?).";
    // CopyFailed leaves the switch for the exit-status message below, and so does any failure
    // value not listed here; a copy that ended with status 2 gives "...ended with exit status 2."
    case platform::ElevationFailure::CopyFailed:
      break;
  }
  return u"The copy of Orvanel that was to run with administrator rights ended with exit "
         u"status " + Utf8ToWide(std::to_string(error.status())) + u".";
}

}  // namespace

Text ElevationFailureMessage(const Text& switchText, const platform::ElevationError& error) {
  return WhatDidNotHappen(switchText) + u"\n\n" + Why(error);
}

}  // namespace orvanel
