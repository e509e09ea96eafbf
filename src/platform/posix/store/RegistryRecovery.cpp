/*
 * Makes and removes a private copy of a store and its journal. CopyForRecovery creates a fresh
 * folder under TMPDIR, or under /tmp when TMPDIR is unset or empty. It copies the journal, then
 * the store as registry.db, and removes whatever it made if either copy fails. RemoveRecoveryCopy
 * finds the folder again from the copy's path.
 */
#include "platform/posix/store/RegistryRecovery.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/store/FileCopy.h"

namespace orvanel::platform::posix {
namespace {

constexpr const char* kJournalSuffix = "-journal";

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

bool CopyForRecovery(const std::string& store, std::string& copy, std::string& error) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") +
                        "/orvanel-registry-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern becomes the new folder's path.
  if (!mkdtemp(pattern.data())) {
    error = pattern + ": " + std::strerror(errno);
    return false;
  }
  copy = pattern + "/registry.db";
  bool copied = false;
  const bool ok = CopyWholeFile(store + kJournalSuffix, copy + kJournalSuffix, true, copied, error) &&
                  CopyWholeFile(store, copy, false, copied, error);
  if (!ok) RemoveRecoveryCopy(copy);
  return ok;
}

void RemoveRecoveryCopy(const std::string& copy) {
  unlink((copy + kJournalSuffix).c_str());
  unlink(copy.c_str());
  rmdir(FolderOf(copy).c_str());
}

}  // namespace orvanel::platform::posix
