// Whether this process runs with an administrator's rights. On Windows the elevated
// copy is the same user with a full token, so it is told by its token, not by how it
// was started: elevated (since Vista), or holding the Administrators group enabled
// (every administrator's process before Vista, and where the first question cannot
// be asked).
#include <windows.h>

#include "platform/SystemSettings.h"
#include "platform/win32/OwnedHandle.h"

namespace orvanel::platform {
namespace {

// 1 elevated, 0 not, -1 when the system cannot tell (Windows XP has no elevation).
int ElevationOfToken() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return -1;
  const win32::OwnedHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD length = 0;
  if (!GetTokenInformation(token, ::TokenElevation, &elevation, sizeof elevation, &length))
    return -1;
  return elevation.TokenIsElevated != 0 ? 1 : 0;
}

// -1 when the question itself fails.
int HoldsAdministratorsEnabled() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return -1;
  BOOL member = FALSE;
  const BOOL asked = CheckTokenMembership(nullptr, administrators, &member);
  FreeSid(administrators);
  if (!asked) return -1;
  return member ? 1 : 0;
}

bool AnswerElevated() {
  if (ElevationOfToken() == 1) return true;
  // A process that cannot tell believes nothing from its environment.
  const int administrators = HoldsAdministratorsEnabled();
  return administrators != 0;
}

}  // namespace

bool IsElevatedCopy() {
  // A token's elevation does not change while the process runs.
  static const bool elevated = AnswerElevated();
  return elevated;
}

}  // namespace orvanel::platform
