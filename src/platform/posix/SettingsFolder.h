// Reading the administrator's settings folder natively.
#pragma once

#include <optional>
#include <string>

namespace orvanel::platform::posix {

inline constexpr char kSettingsFolder[] = "/etc/orvanel";

// The setting `name` of the settings folder `folder`: "update_key" is the whole text of
// update-key.pem, every other name the value of its "name=value" line in orvanel.conf
// (the first such line; blanks around the value dropped). Nothing when unset, or when
// the folder or file is not root's alone, is no regular file, or is over 64 KiB; a
// folder or file that is there but refused so is said once a run through Diagnose,
// while a missing one is silent (no settings is the usual case).
std::optional<std::string> ReadSettingIn(const std::string& folder, const std::string& name);

}  // namespace orvanel::platform::posix
