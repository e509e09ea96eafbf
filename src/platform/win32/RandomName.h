// Names that no one can guess beforehand, from the system's random generator.
#pragma once

#include <cstddef>

#include "common/Text.h"

namespace orvanel::platform::win32 {

// `bytes` random bytes as lower-case hex digits; empty when the generator fails.
Text RandomHex(size_t bytes);

}  // namespace orvanel::platform::win32
