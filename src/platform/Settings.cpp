#include "platform/Settings.h"

#include <cstdlib>
#include <map>

#include "platform/SystemSettings.h"

namespace orvanel {
namespace {

constexpr char kBuiltInInfoSite[] = "https://info.orvanel.example";
constexpr char kBuiltInDownloadSite[] = "https://download.orvanel.example";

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
  if (BuildTakesEnvironmentSettings() && !platform::IsElevatedCopy()) {
    const char* value = std::getenv(environmentVariable);
    if (value && *value) return std::string(value);
  }
  // What an administrator set does not change during a run: it is read once.
  static std::map<std::string, std::optional<std::string>> machineWide;
  const auto known = machineWide.find(systemName);
  if (known != machineWide.end()) return known->second;
  return machineWide[systemName] = platform::SystemSetting(systemName);
}

Text InfoSiteBase() { return SiteSetting("ORVANEL_INFO_SITE", "info_site", kBuiltInInfoSite); }

Text DownloadSiteBase() {
  return SiteSetting("ORVANEL_DOWNLOAD_SITE", "download_site", kBuiltInDownloadSite);
}

}  // namespace orvanel
