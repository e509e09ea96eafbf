#include "platform/posix/desktop/DesktopFolders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/Settings.h"
#include "platform/SystemSettings.h"

namespace orvanel::platform::posix {
namespace {

constexpr char kSystemFolders[] = "/usr/share:/usr/local/share";
// Machine-wide defaults of applications, the same for every user.
constexpr char kSystemConfig[] = "/etc/xdg";

std::string Joined(const std::vector<std::string>& folders) {
  std::string list;
  for (const std::string& folder : folders) list += (list.empty() ? "" : ":") + folder;
  return list;
}

std::vector<std::string> FindFolders() {
  if (BuildTakesEnvironmentSettings() && !IsElevatedCopy()) {
    const char* own = std::getenv("ORVANEL_DESKTOP_DATA");
    if (own) {
      // The process's own desktop: GIO reads it from the environment as it stands.
      std::vector<std::string> folders = AbsoluteFolders(own);
      if (!folders.empty()) return folders;
    }
  }
  std::vector<std::string> folders;
  if (const std::optional<std::string> set = SystemSetting("desktop_data"))
    folders = AbsoluteFolders(*set);
  if (folders.empty()) folders = AbsoluteFolders(kSystemFolders);
  // GIO reads the environment once, on its first use: these are what it will read.
  const std::string list = Joined(folders);
  setenv("XDG_DATA_DIRS", list.c_str(), 1);
  setenv("XDG_DATA_HOME", folders.front().c_str(), 1);
  setenv("XDG_CONFIG_HOME", kSystemConfig, 1);
  setenv("XDG_CONFIG_DIRS", kSystemConfig, 1);
  unsetenv("XDG_CURRENT_DESKTOP");
  return folders;
}

}  // namespace

std::vector<std::string> AbsoluteFolders(const std::string& list) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A relative entry would name wherever the run happens to be.
    if (!folder.empty() && folder[0] == '/' &&
        std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

bool DesktopTurnedOff() {
  static const bool off =
      Setting("ORVANEL_DESKTOP", "desktop") == std::optional<std::string>("off");
  return off;
}

const std::vector<std::string>& DesktopDataFolders() {
  static const std::vector<std::string> folders = FindFolders();
  return folders;
}

}  // namespace orvanel::platform::posix
