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

// The token's information of `kind` (TokenUser, TokenGroups, TokenOwner); empty when it
// cannot be read.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD length = 0;
  GetTokenInformation(token, kind, nullptr, 0, &length);
  std::vector<BYTE> information(length);
  if (length == 0 || !GetTokenInformation(token, kind, information.data(), length, &length))
    return {};
  return information;
}

bool IsAdministratorsSid(PSID sid) {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return true;  // unknown: taken as the group, whose grants then do not count
  const bool same = EqualSid(sid, administrators) != FALSE;
  FreeSid(administrators);
  return same;
}

// The user and the groups of the token that grant rights to the user without an
// administrator's: the enabled groups other than Administrators. Denials count for
// every group of the token, Administrators and groups for denial only included.
struct Identities {
  std::vector<BYTE> user;
  std::vector<BYTE> groups;

  bool Matches(PSID sid, bool forDenial) const {
    if (EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) return true;
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
      const SID_AND_ATTRIBUTES& group = list->Groups[i];
      if (!EqualSid(sid, group.Sid)) continue;
      if (forDenial) return true;
      if ((group.Attributes & SE_GROUP_ENABLED) &&
          !(group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) && !IsAdministratorsSid(group.Sid))
        return true;
    }
    return false;
  }
};

// The access list read in order, as the system reads it for the user without the
// Administrators group: whether it lets the user add files and folders.
bool UserMayAddTo(const Identities& identities, PACL list) {
  if (!list) return true;  // no list at all lets everyone do everything
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(list, &size, sizeof size, AclSizeInformation)) return false;
  ACCESS_MASK granted = 0;
  ACCESS_MASK denied = 0;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) return false;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;
    // Both kinds share their layout up to the SID.
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = const_cast<DWORD*>(&ace->SidStart);
    ACCESS_MASK mask = ace->Mask;
    MapGenericMask(&mask, &mapping);
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
      if (identities.Matches(sid, true)) denied |= mask & ~granted;
    } else if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      if (identities.Matches(sid, false)) granted |= mask & ~denied;
    }
    // Other kinds (object, callback, audit) grant nothing here.
  }
  return (granted & kNeededRights) == kNeededRights;
}

std::wstring WithoutClosingSeparators(const Text& path) {
  std::wstring wide(Wide(path), path.size());
  while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  return wide;
}

}  // namespace

bool IsUsersOwnFolder(HANDLE folder) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const OwnedHandle processToken(token);
  Identities identities{TokenInformation(token, TokenUser), TokenInformation(token, TokenGroups)};
  const std::vector<BYTE> defaultOwner = TokenInformation(token, TokenOwner);
  if (identities.user.empty() || identities.groups.empty() || defaultOwner.empty()) return false;
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool ownersOwn =
      owner &&
      (EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(identities.user.data())->User.Sid) ||
       EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner.data())->Owner));
  const bool result = ownersOwn && UserMayAddTo(identities, list);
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
  const Text& settled = StoredDataFolderPath();
  const std::wstring dataFolder =
      WithoutClosingSeparators(settled.empty() ? DataFolderPath() : settled);
  if (!dataFolder.empty() &&
      _wcsicmp(WithoutClosingSeparators(folder).c_str(), dataFolder.c_str()) == 0)
    return HoldUsersOwnFolder(folder, 0, createMissing);
  return HoldRealFolder(folder, 0, createMissing);
}

}  // namespace orvanel::platform::win32
