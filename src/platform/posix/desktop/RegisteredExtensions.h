// What the registry holds for Orvanel, read back so that the desktop can follow it.
#pragma once

#include <optional>
#include <vector>

#include "common/Text.h"

namespace orvanel::platform::posix {

struct OrvanelRegistration {
  bool classRegistered = false;  // the class's open command is there
  std::vector<Text> extensions;  // without dot: those whose default value is the class
};

// Nothing when the registry could not be read (the store has said why).
std::optional<OrvanelRegistration> ReadOrvanelRegistration();

}  // namespace orvanel::platform::posix
