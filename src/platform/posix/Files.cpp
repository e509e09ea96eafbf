// Files by path natively. New files are the user's alone (0600). Nothing is opened that
// could hold the run: a FIFO or a device in a file's place is refused, not waited on.
// In a root copy started for a user, a file of its data folder that it reads first is
// fetched from the user's process.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "common/DataFiles.h"
#include "platform/DataFolder.h"
#include "platform/SystemSettings.h"
#include "platform/posix/CallerFiles.h"

namespace orvanel::platform {
namespace {

int OpenFlags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return plus ? O_RDWR : O_RDONLY;
  }
}

// The first read of a data-folder file in a root copy brings the user's file over, up
// to that file's own limit. False for a file the user has but that was over it: its
// reads fail (EFBIG), so that the run can tell the user rather than go on without it.
bool FetchFromCallerOnFirstRead(const std::string& path, int flags) {
  static std::set<std::string> tooLarge;
  if ((flags & O_ACCMODE) != O_RDONLY || !IsElevatedCopy()) return true;
  const std::string folder = PathBytes(DataFolderPath());
  if (path.compare(0, folder.size(), folder) != 0) return true;
  const std::string name = path.substr(folder.size());
  if (tooLarge.count(name)) return false;
  static std::set<std::string> asked;
  if (name.empty() || name.find('/') != std::string::npos || !asked.insert(name).second)
    return true;
  const uint64_t maxBytes = MaxHandedOverBytes(PathFromBytes(name));
  struct stat info {};
  if (maxBytes == 0 || lstat(path.c_str(), &info) == 0) return true;
  mkdir(folder.c_str(), 0700);
  if (posix::FetchCallerFile(name, maxBytes, posix::AfterHandOver::Keep, path) || errno != EFBIG)
    return true;
  tooLarge.insert(name);
  return false;
}

}  // namespace

std::FILE* OpenFile(const Text& path, const char* mode) {
  const std::string name = PathBytes(path);
  const int flags = OpenFlags(mode);
  if (!FetchFromCallerOnFirstRead(name, flags)) {
    errno = EFBIG;
    return nullptr;
  }
  const int fd = open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder is no file, as on Windows; a FIFO or device would block or never end.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return nullptr;
  }
  // Reads and writes of a regular file never block anyway; the flag only kept open()
  // from waiting on a FIFO.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

Text CreateUniqueFile(const Text& pathPrefix) {
  std::string pattern = PathBytes(pathPrefix) + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Text();
  close(fd);
  return PathFromBytes(pattern);
}

bool ReplaceFile(const Text& source, const Text& target) {
  return std::rename(PathBytes(source).c_str(), PathBytes(target).c_str()) == 0;
}

bool RemoveFile(const Text& path) { return unlink(PathBytes(path).c_str()) == 0; }

}  // namespace orvanel::platform
