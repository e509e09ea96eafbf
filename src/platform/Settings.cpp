/*
 * Resolves each setting of a run in a fixed order: an ORVANEL_* environment variable, but only in
 * builds that take them and never in an elevated copy; then the machine-wide setting, read once
 * per name and kept for the rest of the run; then nothing. The site bases add the built-in address
 * as a last fallback and turn the UTF-8 value into Text.
 */
#include "platform/Settings.h"

#include <cstdlib>
#include <map>

#include "platform/SystemSettings.h"
#include "resources/BuiltInSites.h"

namespace orvanel {
namespace {

Text SiteSetting(const char* environmentVariable, const std::string& systemName,
                 const char* builtIn) {
  return Utf8ToWide(Setting(environmentVariable, systemName).value_or(builtIn));
}

}  // namespace

bool BuildTakesEnvironmentSettings() {
#ifdef ORVANEL_ENVIRONMENT_SETTINGS
  return true;
#else
  return false;
#endif
}

std::optional<std::string> Setting(const char* environmentVariable, const std::string& systemName) {
  if (const std::optional<std::string_view> value = SettingInPlace(environmentVariable, systemName))
    return std::string(*value);
  return std::nullopt;
}

std::optional<std::string_view> SettingInPlace(const char* environmentVariable,
                                               const std::string& systemName) {
  if (BuildTakesEnvironmentSettings() && !platform::IsElevatedCopy()) {
    const char* value = std::getenv(environmentVariable);
    // A variable that is set but empty counts as unset, so the machine-wide setting is used
    // instead.
    if (value && *value) return std::string_view(value);
  }
  // What an administrator set does not change during a run: it is read once.
  static std::map<std::string, std::optional<std::string>> machineWide;
  auto known = machineWide.find(systemName);
  if (known == machineWide.end())
    known = machineWide.emplace(systemName, platform::SystemSetting(systemName)).first;
  if (!known->second) return std::nullopt;
  // Entries are never erased and std::map does not move its nodes, so this view stays valid for
  // the whole run.
  return std::string_view(*known->second);
}

Text InfoSiteBase() { return SiteSetting("ORVANEL_INFO_SITE", "info_site", kBuiltInInfoSite); }

Text DownloadSiteBase() {
  return SiteSetting("ORVANEL_DOWNLOAD_SITE", "download_site", kBuiltInDownloadSite);
}

}  // namespace orvanel
