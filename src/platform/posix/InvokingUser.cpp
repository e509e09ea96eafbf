/*
 * Trusts PKEXEC_UID only while the effective user is root, reading it as a decimal uid.
 */
#include "platform/posix/InvokingUser.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orvanel::platform::posix {

std::optional<InvokingUser> ElevatedForUser() {
  const char* pkexecUid = std::getenv("PKEXEC_UID");
  if (geteuid() != 0 || !pkexecUid || !*pkexecUid) return std::nullopt;
  char* end = nullptr;
  const unsigned long uid = std::strtoul(pkexecUid, &end, 10);
  // A non-digit tail or uid 0 yields nothing.
  if (*end != '\0' || uid == 0) return std::nullopt;
  const passwd* entry = getpwuid(static_cast<uid_t>(uid));
  // Without a passwd entry, the group takes the uid's number.
  return InvokingUser{static_cast<uid_t>(uid), entry ? entry->pw_gid : static_cast<gid_t>(uid)};
}

}  // namespace orvanel::platform::posix
