// The frontend of a root copy started for a user. It opens no display and asks nothing:
// its messages are shown by the user's process, its progress goes to standard error.
#pragma once

#include "platform/posix/Frontend.h"

namespace orvanel::platform::native {

Frontend& ElevatedFrontend();

}  // namespace orvanel::platform::native
