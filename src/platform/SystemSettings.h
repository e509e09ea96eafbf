// Settings that only an administrator can have made, and whether this process is an
// elevated copy that must believe nothing from the process that asked for it.
#pragma once

#include <optional>
#include <string>

namespace orvanel::platform {

// The value of a machine-wide setting ("info_site", "download_site", "update_key" (the
// PEM text of the key), "ca_file", "registry"), read from a place only administrators
// can write: natively the root-owned /etc/orvanel/, on Windows HKLM\SOFTWARE\Orvanel.
// Nothing when it is not set, or when its place could have been written by anyone else.
std::optional<std::string> SystemSetting(const std::string& name);

// True in a copy started with administrator rights on another process's behalf
// (natively: root under pkexec; on Windows: an elevated token). Such a copy takes no
// setting from its environment.
bool IsElevatedCopy();

}  // namespace orvanel::platform
