// The user on whose behalf the process runs. A copy started through pkexec runs as
// root but works for the user who asked (pkexec names them in PKEXEC_UID, in the clean
// environment it gives the copy).
#pragma once

#include <sys/types.h>

#include <optional>

namespace orvanel::platform::posix {

struct InvokingUser {
  uid_t uid;
  gid_t gid;
};

// The user that pkexec names when this process runs elevated for someone else.
std::optional<InvokingUser> ElevatedForUser();

}  // namespace orvanel::platform::posix
