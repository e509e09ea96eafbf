// Reading a short file whole, refusing one that is longer than it may be.
#pragma once

#include <optional>
#include <string>

#include "common/Text.h"

namespace orvanel {

// The file's bytes when it holds at most `maxBytes`; nothing when it cannot be read or
// is longer.
std::optional<std::string> ReadSmallFile(const Text& path, size_t maxBytes);

}  // namespace orvanel
