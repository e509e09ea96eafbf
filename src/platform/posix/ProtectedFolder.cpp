#include "platform/posix/ProtectedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace orvanel::platform::posix {
namespace {

constexpr char kStateFolder[] = "/var/lib/orvanel";
constexpr char kElevatedFolder[] = "/var/lib/orvanel/elevated";

struct RunFolder {
  std::mutex mutex;
  std::string path;
  int lock = -1;  // the folder itself, open and locked while the run lives
  bool made = false;
  bool removed = false;
  std::string kept;  // the name of a file that outlives the run
};

RunFolder& TheRunFolder() {
  static RunFolder folder;
  return folder;
}

// A folder that exists afterwards, is no link, belongs to root and nobody else may
// write into it; made with `mode` when missing.
bool RootOnlyFolder(const char* path, mode_t mode) {
  if (mkdir(path, mode) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == 0 &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Removes what `path` holds (never following a link), but the entry `keep`; then the
// folder itself when nothing is kept.
void RemoveTree(const std::string& path, const std::string& keep = "") {
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == keep) continue;
      const std::string child = path + "/" + name;
      struct stat info {};
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  if (keep.empty()) rmdir(path.c_str());
}

// Every entry of the elevated folder whose run has ended: a folder nobody holds a lock
// on (its run and any installer it started are gone), or anything else left there.
// Called with the elevated folder locked, so no run is between making its folder and
// locking it.
void RemoveEndedRuns(int elevated) {
  DIR* dir = fdopendir(dup(elevated));
  if (!dir) return;
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = std::string(kElevatedFolder) + "/" + name;
    const int folder =
        openat(elevated, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
      unlinkat(elevated, name.c_str(), 0);
      continue;
    }
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) RemoveTree(path);
    close(folder);
  }
  closedir(dir);
}

void MakeRunFolder(RunFolder& folder) {
  if (geteuid() != 0 || !RootOnlyFolder(kStateFolder, 0755) ||
      !RootOnlyFolder(kElevatedFolder, 0700))
    return;
  const int elevated = open(kElevatedFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (elevated < 0) return;
  if (flock(elevated, LOCK_EX) == 0) {
    RemoveEndedRuns(elevated);
    std::string pattern = std::string(kElevatedFolder) + "/run-XXXXXX";
    if (mkdtemp(pattern.data())) {
      const int lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {
        folder.path = pattern;
        folder.lock = lock;
      } else {
        if (lock >= 0) close(lock);
        rmdir(pattern.c_str());
      }
    }
  }
  close(elevated);  // and with it the lock on the elevated folder
}

}  // namespace

const std::string& ProtectedRunFolder() {
  RunFolder& folder = TheRunFolder();
  std::lock_guard<std::mutex> hold(folder.mutex);
  if (!folder.made && !folder.removed) {
    folder.made = true;
    MakeRunFolder(folder);
  }
  return folder.path;
}

void KeepInProtectedRunFolder(const std::string& file) {
  RunFolder& folder = TheRunFolder();
  std::lock_guard<std::mutex> hold(folder.mutex);
  const std::string prefix = folder.path + "/";
  const bool inside = !folder.path.empty() && file.size() > prefix.size() &&
                      file.compare(0, prefix.size(), prefix) == 0 &&
                      file.find('/', prefix.size()) == std::string::npos;
  folder.kept = inside ? file.substr(prefix.size()) : "";
  // Whatever starts next inherits the lock, so the folder stays while it runs.
  if (folder.lock >= 0) fcntl(folder.lock, F_SETFD, inside ? 0 : FD_CLOEXEC);
}

void RemoveProtectedRunFolder() {
  RunFolder& folder = TheRunFolder();
  std::lock_guard<std::mutex> hold(folder.mutex);
  folder.removed = true;
  if (folder.path.empty()) return;
  if (!folder.kept.empty()) {
    RemoveTree(folder.path, folder.kept);
    return;
  }
  // Out of the run's way first: a file made at the old path from now on fails.
  std::string ended = folder.path;
  ended.replace(ended.rfind("/run-") + 1, 3, "end");
  const std::string& gone = rename(folder.path.c_str(), ended.c_str()) == 0 ? ended : folder.path;
  RemoveTree(gone);
}

}  // namespace orvanel::platform::posix
