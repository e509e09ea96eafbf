// A key's folded name (see RegistryNames.h) with its hash, computed once for the
// lookups that one step of a write makes with it: the remembered lookups and the
// filter of the root's names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace orvanel::platform::posix {

struct FoldedName {
  explicit FoldedName(std::string folded)
      : bytes(std::move(folded)), hash(std::hash<std::string>()(bytes)) {}

  std::string bytes;
  std::size_t hash;
};

}  // namespace orvanel::platform::posix
