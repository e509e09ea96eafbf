/*
 * Builds the per-user data folder path and keeps one copy of it, set at start-up, for the parts
 * that read it later.
 */
#include "platform/DataFolder.h"

#include "platform/System.h"

namespace orvanel {
namespace {

Text& StoredPath() {
  static Text path;
  return path;
}

}  // namespace

Text DataFolderPath() {
  const char16_t separator = platform::PathSeparator();
  // Ends in the separator, so callers append a file name directly.
  return platform::RoamingApplicationDataFolder() + separator + u"Orvanel" + separator;
}

void StoreDataFolderPath(const Text& path) { StoredPath() = path; }

const Text& StoredDataFolderPath() { return StoredPath(); }

}  // namespace orvanel
