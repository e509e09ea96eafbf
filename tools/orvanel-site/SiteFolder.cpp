/*
 * Builds a site in a temporary folder beside the destination and then swaps it into the
 * destination's place. Begin normalises the destination and creates the uniquely named staging
 * folder, Write adds files under it, and Commit renames the old destination aside, renames staging
 * into place and deletes the old copy. Calls must follow that order. staging_ is the shared state:
 * the destructor deletes the folder it names unless Commit has cleared it.
 */
#include "SiteFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvanel::site {
namespace fs = std::filesystem;

SiteFolder::~SiteFolder() {
  // staging_ is empty before a successful Begin and after a successful Commit, so only an
  // unfinished folder is removed; errors are ignored because a destructor cannot report them.
  if (staging_.empty()) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

bool SiteFolder::Begin(const std::string& destination, std::string& error) {
  destination_ = fs::path(destination).lexically_normal().string();
  while (destination_.size() > 1 && destination_.back() == '/') destination_.pop_back();
  std::string pattern = destination_ + ".new-XXXXXX";
  // mkdtemp replaces the X's in place and creates the folder with owner-only access, hence the
  // wider permissions below.
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a folder beside " + destination_ + ": " + std::strerror(errno);
    return false;
  }
  staging_ = pattern;
  // Served to everyone: the folders are readable, as the files are (umask allowing).
  fs::permissions(staging_, fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  return true;
}

bool SiteFolder::Write(const std::string& relative, const std::string& content,
                       std::string& error) {
  const fs::path path = fs::path(staging_) / relative;
  std::error_code failure;
  fs::create_directories(path.parent_path(), failure);
  if (failure) {
    error = "cannot make the folder " + path.parent_path().string() + ": " + failure.message();
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // fclose may change errno, so the fwrite error is saved first; when fwrite succeeded, fclose's
  // own errno is reported.
  const int savedErrno = errno;
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : savedErrno);
    return false;
  }
  return true;
}

bool SiteFolder::Commit(std::string& error) {
  std::error_code failure;
  std::string old;
  // symlink_status makes a symlink at the destination, even a dangling one, count as present so
  // the link itself is moved aside.
  if (fs::exists(fs::symlink_status(destination_, failure))) {
    std::string pattern = destination_ + ".old-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a folder beside " + destination_ + ": " + std::strerror(errno);
      return false;
    }
    // Renaming into a fresh mkdtemp folder gives the old destination a name that cannot already
    // exist.
    old = pattern + "/previous";
    fs::rename(destination_, old, failure);
    if (failure) {
      error = "cannot move " + destination_ + " aside: " + failure.message();
      fs::remove(pattern, failure);
      return false;
    }
  }
  fs::rename(staging_, destination_, failure);
  if (failure) {
    error = "cannot put the new site in place of " + destination_ + ": " + failure.message();
    // On failure the previous site is moved back, so the destination is not left missing.
    if (!old.empty()) fs::rename(old, destination_, failure);
    return false;
  }
  // staging_ now names the live site; clearing it keeps the destructor from deleting it.
  staging_.clear();
  // Removes the whole ".old-" folder, the previous site with it.
  if (!old.empty()) fs::remove_all(fs::path(old).parent_path(), failure);
  return true;
}

}  // namespace orvanel::site
