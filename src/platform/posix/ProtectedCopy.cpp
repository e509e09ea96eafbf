// Natively the elevated copy's data folder lies in its protected run folder. What it
// takes from its caller arrives over the channel from the user's process; a run that
// was not started for someone else takes the file from its own data folder.
#include "platform/ProtectedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DataFolder.h"
#include "platform/SystemSettings.h"
#include "platform/posix/CallerFiles.h"
#include "platform/posix/ProtectedFolder.h"
#include "platform/posix/Spawn.h"

namespace orvanel::platform {

std::optional<ProtectedFile> TakeFromCaller(const Text& name, uint64_t maxBytes) {
  const std::string folder = posix::ProtectedRunFolder();
  if (folder.empty()) return std::nullopt;
  const std::string copy = folder + "/" + PathBytes(name);
  const auto received = IsElevatedCopy()
                            ? posix::FetchCallerFile(PathBytes(name), maxBytes,
                                                     posix::AfterHandOver::Remove, copy)
                            : posix::CopyOwnFile(PathBytes(DataFolderPath() + name), maxBytes, copy);
  if (!received) return std::nullopt;
  return ProtectedFile{PathFromBytes(copy), received->size, received->sha256};
}

bool StartProtected(const Text& path) {
  const std::string file = PathBytes(path);
  // Only root may run it, and only from the folder where it was verified.
  if (chmod(file.c_str(), 0700) != 0) return false;
  // The run's folder keeps the installer alone, as long as it runs.
  posix::KeepInProtectedRunFolder(file);
  if (posix::StartDetached({file}, posix::ChildInput::Detach)) return true;
  posix::KeepInProtectedRunFolder("");
  return false;
}

}  // namespace orvanel::platform
