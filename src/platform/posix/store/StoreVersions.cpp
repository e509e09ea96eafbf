#include "platform/posix/store/StoreVersions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/folders/Folders.h"
#include "platform/posix/store/FileCopy.h"

namespace orvanel::platform::posix {
namespace {

constexpr const char* kJournalSuffix = "-journal";

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool SyncFile(const std::string& path, int flags, std::string& error) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    error = Reason(path, errno);
    return false;
  }
  const bool synced = fsync(fd) == 0;
  if (!synced) error = Reason(path, errno);
  close(fd);
  return synced;
}

}  // namespace

bool StartNextVersion(const std::string& store, const std::string& work, std::string& next,
                      std::string& error) {
  // A unique name, then the copy made under it (mkstemp's file is only a reservation).
  std::string name = work + "/next-XXXXXX";
  const int reserved = mkstemp(name.data());
  if (reserved < 0) {
    error = Reason(name, errno);
    return false;
  }
  close(reserved);
  unlink(name.c_str());
  next = name;
  bool copied = false;
  int number = 0;
  if (!CopyWholeFile(store + kJournalSuffix, next + kJournalSuffix, true, copied, number) ||
      !CopyWholeFile(store, next, true, copied, number)) {
    // Named by the work folder, not the copy's passing name: a bulk of failed writes
    // then repeats one line, which the store says once.
    error = "cannot copy the store into " + work + " for the write: " + std::strerror(number);
    DiscardNextVersion(next);
    return false;
  }
  if (copied) return true;
  // No store yet: the next version starts empty.
  const int fd = open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = Reason(next, errno);
    DiscardNextVersion(next);
    return false;
  }
  close(fd);
  return true;
}

bool PublishNextVersion(const std::string& next, const std::string& store, std::string& error) {
  if (!SyncFile(next, O_RDONLY, error)) return false;
  // Whatever the umask: every user reads the store.
  if (chmod(next.c_str(), 0644) != 0) {
    error = Reason(next, errno);
    return false;
  }
  if (rename(next.c_str(), store.c_str()) != 0) {
    error = Reason(store, errno);
    return false;
  }
  unlink((store + kJournalSuffix).c_str());
  // The rename itself is on disk only once the folder is.
  return SyncFile(ParentFolder(store), O_RDONLY | O_DIRECTORY, error);
}

void DiscardNextVersion(const std::string& next) {
  unlink((next + kJournalSuffix).c_str());
  unlink(next.c_str());
}

}  // namespace orvanel::platform::posix
