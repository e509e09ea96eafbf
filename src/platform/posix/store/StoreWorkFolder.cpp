#include "platform/posix/store/StoreWorkFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/posix/folders/Folders.h"

namespace orvanel::platform::posix {
namespace {

constexpr const char* kLockName = "lock";

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool SetLock(int fd, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // the whole file
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

}  // namespace

std::string WorkFolderOf(const std::string& store) { return store + ".work"; }

bool MayWriteStore(const std::string& store) {
  const std::string work = WorkFolderOf(store);
  struct stat info;
  const std::string parent = ParentFolder(store);
  if (lstat(work.c_str(), &info) == 0) {
    // Another user's work folder makes this process one of the store's readers;
    // something else of this user's in its place is refused by the write, with why.
    if (info.st_uid != geteuid()) return false;
    const std::string& writable = S_ISDIR(info.st_mode) ? work : parent;
    return faccessat(AT_FDCWD, writable.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  }
  if (errno != ENOENT) return false;
  return faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool PrepareWorkFolder(const std::string& work, std::string& error) {
  if (mkdir(work.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason(work, errno);
    return false;
  }
  struct stat info;
  if (lstat(work.c_str(), &info) != 0) {
    error = Reason(work, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = work + ": is not a folder";
    return false;
  }
  // Anyone else who could enter it could lock what the writers lock, or swap the
  // next version before it is published.
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    error = work + ": must be this user's own and closed to others (mode 0700)";
    return false;
  }
  return true;
}

WriterLock::Outcome WriterLock::Take(const std::string& work, int waitMs, std::string& error) {
  Release();
  const std::string path = work + "/" + kLockName;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = Reason(path, errno);
    return Outcome::Failed;
  }
  // Polled with a growing pause, as SQLite waits for its own locks: a blocking
  // wait could not end at the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::chrono::milliseconds pause(1);
  while (!SetLock(fd, F_WRLCK, false)) {
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      error = Reason(path, errno);
      close(fd);
      return Outcome::Failed;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      close(fd);
      return Outcome::TimedOut;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  fd_ = fd;
  return Outcome::Taken;
}

void WriterLock::Release() {
  if (fd_ < 0) return;
  SetLock(fd_, F_UNLCK, false);
  close(fd_);
  fd_ = -1;
}

void RemoveLeftovers(const std::string& work) {
  DIR* folder = opendir(work.c_str());
  if (!folder) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == kLockName) continue;
    unlinkat(dirfd(folder), name.c_str(), 0);
  }
  closedir(folder);
}

}  // namespace orvanel::platform::posix
