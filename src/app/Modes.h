// The modes of a run, each chosen by the first argument and returning the exit code.
#pragma once

#include "common/Text.h"
#include "online/Tracker.h"
#include "platform/Resources.h"

namespace orvanel {

// What a tracking switch asks for.
enum class Tracking { Off, On };

// "-t=off" / "-t=on": writes the tracking-off flag and tells the user how that went.
int RunTrackingSwitch(platform::InstanceHandle instance, const Text& switchText, Tracking wanted);

// "-i": refreshes the catalogue, registers Orvanel and reports the install.
int RunInstall(platform::InstanceHandle& instance, Tracker& tracker);

// In the user's process: refreshes the user's catalogue, then has an elevated copy run
// the install on it. False when that copy did not (the user has been told why).
bool RelaunchElevatedInstall();

// The exit code of a run whose elevated copy did not do its work.
inline constexpr int kElevationFailedExitCode = 1;

// "-r": removes the registration and reports the uninstall.
int RunUninstall(Tracker& tracker);

// The switch of the elevated copy that installs a downloaded update.
inline const Text kUpdateSwitch = u"-update";

// "-update": takes the downloaded update from the user's data folder, verifies it and
// starts its installer.
int RunUpdate(platform::InstanceHandle instance);

// Tells the user that the downloaded update was refused and nothing was installed.
void ShowUpdateRefused(platform::InstanceHandle instance);

// Any other argument: the prompt for that file, then the update offer.
int RunFileMode(platform::InstanceHandle instance, const Text& filePath);

}  // namespace orvanel
