#include "app/Dispatch.h"

#include <memory>
#include <string>

#include "app/Locations.h"
#include "app/Modes.h"
#include "online/Tracker.h"
#include "platform/Diagnostics.h"
#include "platform/System.h"

namespace orvanel {
namespace {

enum class Mode { TrackingOff, TrackingOn, Install, Uninstall, Update, File };

// Only an exact switch is one; anything else names a file to prompt for.
Mode ModeOf(const Text& argument) {
  if (argument == u"-t=off") return Mode::TrackingOff;
  if (argument == u"-t=on") return Mode::TrackingOn;
  if (argument == u"-i") return Mode::Install;
  if (argument == u"-r") return Mode::Uninstall;
  if (argument == kUpdateSwitch) return Mode::Update;
  return Mode::File;
}

// `tracker` is there in every mode but File.
int RunMode(platform::InstanceHandle& instance, const Text& argument, Tracker* tracker) {
  switch (ModeOf(argument)) {
    case Mode::TrackingOff:
      return RunTrackingSwitch(instance, argument, Tracking::Off);
    case Mode::TrackingOn:
      return RunTrackingSwitch(instance, argument, Tracking::On);
    case Mode::Install:
      return RunInstall(instance, *tracker);
    case Mode::Uninstall:
      return RunUninstall(*tracker);
    case Mode::Update:
      return RunUpdate(instance);
    case Mode::File:
      break;
  }
  return RunFileMode(instance, argument);
}

}  // namespace

int RunOrvanel(platform::InstanceHandle instance) {
  const std::vector<Text> arguments = platform::CommandLineArguments();
  const bool hasMode = arguments.size() >= 2;
  // The usage reporter reads the tracking flag from the registry store (and with
  // tracking on the machine's identifier and the data version) before the mode does
  // anything: an uninstall deletes the flag it reports by. A file's prompt reports
  // nothing, and its OK action reads the flag with a reporter of its own, so that run
  // builds none: its window does not wait for the store to open.
  std::unique_ptr<Tracker> tracker;
  if (!hasMode || ModeOf(arguments[1]) != Mode::File) tracker = std::make_unique<Tracker>();
  StoreDataFolderPath(DataFolderPath());

  int exitCode = -1;
  if (hasMode) {
    try {
      exitCode = RunMode(instance, arguments[1], tracker.get());
    } catch (const platform::SystemError& error) {
      // The administrator test itself failed: nothing can be decided safely.
      platform::Diagnose(std::string(error.what()) + " (system error " +
                         std::to_string(error.code()) + ")");
      exitCode = -1;
    }
  }
  tracker.reset();
  return exitCode;
}

}  // namespace orvanel
