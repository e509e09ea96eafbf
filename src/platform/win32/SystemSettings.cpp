// Machine-wide settings on Windows. Until HKLM\SOFTWARE\Orvanel is read, nothing is
// set there and no process counts as an elevated copy.
#include "platform/SystemSettings.h"

namespace orvanel::platform {

std::optional<std::string> SystemSetting(const std::string&) { return std::nullopt; }

bool IsElevatedCopy() { return false; }

}  // namespace orvanel::platform
