// What the user is told when the elevated copy of a relaunch did not do its work.
#pragma once

#include "common/Text.h"
#include "platform/System.h"

namespace orvanel {

// One message: what the switch would have done and did not, then why.
Text ElevationFailureMessage(const Text& switchText, const platform::ElevationError& error);

}  // namespace orvanel
