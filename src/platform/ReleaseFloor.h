// The highest release of this program that a copy with administrator rights has seen
// verified (and so started, or was about to), kept where only administrators write:
// natively /var/lib/orvanel/highest-release, on Windows a value of HKLM\SOFTWARE\Orvanel.
// An update below it is an older release offered again, and is refused.
#pragma once

#include <cstdint>
#include <optional>

namespace orvanel::platform {

struct ReleaseNumber {
  int32_t major = 0;
  int32_t minor = 0;
};

// Nothing when none was recorded, or when the record could have been written by someone
// other than an administrator.
std::optional<ReleaseNumber> HighestSeenRelease();

// Records `release` unless one at least as high is recorded already. False when it could
// not be recorded (no administrator rights, the place not the administrators' alone).
bool RecordSeenRelease(ReleaseNumber release);

}  // namespace orvanel::platform
