// Machine-wide settings natively: /etc/orvanel/orvanel.conf ("name=value" lines) and the
// update key in /etc/orvanel/update-key.pem. Both count only while root alone can change
// them: the folder and the file owned by root and writable by nobody else.
#include "platform/SystemSettings.h"

#include "platform/posix/InvokingUser.h"
#include "platform/posix/SettingsFolder.h"

namespace orvanel::platform {

std::optional<std::string> SystemSetting(const std::string& name) {
  return posix::ReadSettingIn(posix::kSettingsFolder, name);
}

bool IsElevatedCopy() {
  static const bool elevated = posix::ElevatedForUser().has_value();
  return elevated;
}

}  // namespace orvanel::platform
