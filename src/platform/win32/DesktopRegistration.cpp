// On Windows the shell reads the registry itself: there is nothing beside it to ask or
// to bring in line.
#include "platform/DesktopRegistration.h"

namespace orvanel::platform::desktop {

bool OpensExtension(const Text&) { return false; }

bool FollowRegistry() { return true; }

}  // namespace orvanel::platform::desktop
