#include "app/Dispatch.h"
#include "platform/SystemSettings.h"
#include "platform/posix/ElevationChannel.h"
#include "platform/native/FrontendSelector.h"
#include "platform/posix/ProtectedFolder.h"
#include "platform/posix/RootCopyGuard.h"

int main() {
  namespace platform = orvanel::platform;
  // A root copy started for a user talks to that user's process only over the channel,
  // cannot be stopped by that user, and leaves nothing of its run behind but an
  // installer it started.
  if (platform::IsElevatedCopy()) {
    platform::posix::GuardRootCopy();
    platform::posix::OpenCallerChannel();
    int exitCode = orvanel::RunOrvanel(platform::ProgramInstance());
    // A caller that broke off left the run without something it needed.
    if (exitCode == 0 && platform::posix::CallerChannelBroken()) exitCode = -1;
    platform::posix::RemoveProtectedRunFolder();
    return exitCode;
  }
  // A frontend setting that names none is refused before anything is done.
  if (!platform::native::FrontendSettingIsKnown()) return -1;
  return orvanel::RunOrvanel(platform::ProgramInstance());
}
