/*
 * Chooses the update key's PEM text from three sources in turn. The environment variable counts
 * only in builds that take environment settings and never in the elevated copy, so the elevated
 * copy's key always comes from the machine-wide setting or the build.
 */
#include "updates/UpdateKey.h"

#include <cstdlib>

#include "platform/Diagnostics.h"
#include "platform/Settings.h"
#include "platform/SystemSettings.h"
#include "resources/UpdateKey.h"
#include "updates/SmallFile.h"

namespace orvanel {
namespace {

// A PEM public key is a few hundred bytes; anything far larger is no key.
constexpr size_t kMaxKeyFileBytes = 64 * 1024;

std::optional<std::string> ReadKeyFile(const char* path) {
  return ReadSmallFile(PathFromBytes(path), kMaxKeyFileBytes);
}

}  // namespace

std::optional<std::string> UpdateKeyPem() {
  if (BuildTakesEnvironmentSettings() && !platform::IsElevatedCopy()) {
    // An empty variable counts as unset and falls through to the machine-wide and built-in keys.
    if (const char* path = std::getenv("ORVANEL_UPDATE_KEY"); path && *path) {
      std::optional<std::string> pem = ReadKeyFile(path);
      if (!pem)
        platform::Diagnose(std::string("ORVANEL_UPDATE_KEY=\"") + path +
                           "\" cannot be read");
      return pem;
    }
  }
  if (auto pem = platform::SystemSetting("update_key")) return pem;
  return std::string(kBuiltInUpdateKey);
}

}  // namespace orvanel
