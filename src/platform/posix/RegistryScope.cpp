// The native store is one file: a write it refuses or cannot save is refused for every
// key alike.
#include "platform/Registry.h"

namespace orvanel::platform::registry {

bool FailuresSpeakForWholeStore() { return true; }

}  // namespace orvanel::platform::registry
