#include "app/Dispatch.h"
#include "platform/SystemSettings.h"
#include "platform/posix/ElevationChannel.h"
#include "platform/native/FrontendSelector.h"
#include "platform/posix/ProtectedFolder.h"

int main() {
  namespace platform = orvanel::platform;
  // A root copy started for a user talks to that user's process only over the channel,
  // and leaves nothing of its run behind but an installer it started.
  if (platform::IsElevatedCopy()) {
    platform::posix::OpenCallerChannel();
    const int exitCode = orvanel::RunOrvanel(platform::ProgramInstance());
    platform::posix::RemoveProtectedRunFolder();
    return exitCode;
  }
  // A frontend setting that names none is refused before anything is done.
  if (!platform::native::FrontendSettingIsKnown()) return -1;
  return orvanel::RunOrvanel(platform::ProgramInstance());
}
