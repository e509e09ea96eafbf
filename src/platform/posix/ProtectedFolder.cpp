#include "platform/posix/ProtectedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace orvanel::platform::posix {
namespace {

constexpr char kStateFolder[] = "/var/lib/orvanel";
constexpr char kElevatedFolder[] = "/var/lib/orvanel/elevated";
// An installer started from a run folder has long finished with its file after a day.
constexpr time_t kStaleRunFolderSeconds = 24 * 60 * 60;

struct RunFolder {
  std::string path;
  bool made = false;
  bool kept = false;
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

void RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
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
  rmdir(path.c_str());
}

// The folders that earlier runs kept for the installers they started, once those are
// surely done with them.
void RemoveStaleRunFolders() {
  DIR* dir = opendir(kElevatedFolder);
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("run-", 0) != 0) continue;
    const std::string path = std::string(kElevatedFolder) + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        now - info.st_mtime > kStaleRunFolderSeconds)
      RemoveTree(path);
  }
  closedir(dir);
}

}  // namespace

const std::string& ProtectedRunFolder() {
  RunFolder& folder = TheRunFolder();
  if (folder.made) return folder.path;
  folder.made = true;
  if (geteuid() != 0 || !RootOnlyFolder(kStateFolder, 0755) || !RootOnlyFolder(kElevatedFolder, 0700))
    return folder.path;
  RemoveStaleRunFolders();
  std::string pattern = std::string(kElevatedFolder) + "/run-XXXXXX";
  if (mkdtemp(pattern.data())) folder.path = pattern;
  return folder.path;
}

void KeepProtectedRunFolder() { TheRunFolder().kept = true; }

void RemoveProtectedRunFolder() {
  const RunFolder& folder = TheRunFolder();
  if (!folder.path.empty() && !folder.kept) RemoveTree(folder.path);
}

}  // namespace orvanel::platform::posix
