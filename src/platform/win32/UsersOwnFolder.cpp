#include "platform/win32/UsersOwnFolder.h"

#include <aclapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform::win32 {
namespace {

// What the elevated copy does in the folder: make files, and folders on the way.
constexpr DWORD kNeededRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;

// The token's information of `kind` (TokenUser, TokenOwner); empty when it cannot be read.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD length = 0;
  GetTokenInformation(token, kind, nullptr, 0, &length);
  std::vector<BYTE> information(length);
  if (length == 0 || !GetTokenInformation(token, kind, information.data(), length, &length))
    return {};
  return information;
}

// This process's token as an impersonation token with the Administrators group for
// denials only: the rights the user has without an administrator's, as the user's
// unelevated processes have them.
OwnedHandle TokenWithoutAdministrators(HANDLE processToken) {
  HANDLE duplicate = nullptr;
  if (!DuplicateTokenEx(processToken, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, nullptr,
                        SecurityIdentification, TokenImpersonation, &duplicate))
    return OwnedHandle();
  const OwnedHandle impersonation(duplicate);
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return OwnedHandle();
  SID_AND_ATTRIBUTES disabled{administrators, 0};
  HANDLE restricted = nullptr;
  const BOOL made = CreateRestrictedToken(impersonation.get(), 0, 1, &disabled, 0, nullptr, 0,
                                          nullptr, &restricted);
  FreeSid(administrators);
  return made ? OwnedHandle(restricted) : OwnedHandle();
}

bool UserMayAddTo(HANDLE token, PSECURITY_DESCRIPTOR descriptor) {
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  return AccessCheck(descriptor, token, kNeededRights, &mapping, &privileges, &privilegesLength,
                     &granted, &allowed) &&
         allowed && (granted & kNeededRights) == kNeededRights;
}

std::wstring WithoutClosingSeparators(const Text& path) {
  std::wstring wide(Wide(path), path.size());
  while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  return wide;
}

}  // namespace

bool IsUsersOwnFolder(HANDLE folder) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token)) return false;
  const OwnedHandle processToken(token);
  const std::vector<BYTE> user = TokenInformation(token, TokenUser);
  const std::vector<BYTE> defaultOwner = TokenInformation(token, TokenOwner);
  if (user.empty() || defaultOwner.empty()) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The owner and group as well as the list: the access check needs the whole descriptor.
  if (GetSecurityInfo(
          folder, SE_FILE_OBJECT,
          OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
          &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool ownersOwn =
      owner && (EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) ||
                EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner.data())->Owner));
  const OwnedHandle userToken = ownersOwn ? TokenWithoutAdministrators(token) : OwnedHandle();
  const bool result = ownersOwn && userToken.valid() && UserMayAddTo(userToken.get(), descriptor);
  LocalFree(descriptor);
  return result;
}

OwnedHandle HoldUsersOwnFolder(const Text& folder, DWORD extraAccess, bool createMissing) {
  if (createMissing) {
    // The first folder that exists on the way down is the one the user must own: the
    // copy makes the rest in it, and they take its access list.
    Text existing = folder;
    while (!existing.empty() && (existing.back() == u'\\' || existing.back() == u'/'))
      existing.pop_back();
    OwnedHandle above = HoldRealFolder(existing);
    while (!above.valid() && FolderPart(existing) != existing && !FolderPart(existing).empty()) {
      existing = FolderPart(existing);
      above = HoldRealFolder(existing);
    }
    if (!above.valid() || !IsUsersOwnFolder(above.get())) return OwnedHandle();
  }
  OwnedHandle held = HoldRealFolder(folder, extraAccess, createMissing);
  if (!held.valid() || !IsUsersOwnFolder(held.get())) return OwnedHandle();
  return held;
}

OwnedHandle HoldFolderOfElevatedCopy(const Text& folder, bool createMissing) {
  // The folder this run settled on at its start; asked anew only where none was set.
  const Text& settled = ProcessDataFolder();
  const std::wstring dataFolder =
      WithoutClosingSeparators(settled.empty() ? DataFolderPath() : settled);
  if (!dataFolder.empty() &&
      _wcsicmp(WithoutClosingSeparators(folder).c_str(), dataFolder.c_str()) == 0)
    return HoldUsersOwnFolder(folder, 0, createMissing);
  return HoldRealFolder(folder, 0, createMissing);
}

}  // namespace orvanel::platform::win32
