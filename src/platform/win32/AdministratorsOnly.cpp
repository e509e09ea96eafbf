#include "platform/win32/AdministratorsOnly.h"

#include <sddl.h>

namespace orvanel::platform::win32 {
namespace {

// SYSTEM, Administrators, and the TrustedInstaller service that owns system files.
constexpr const wchar_t* kAdministratorSids[] = {
    L"S-1-5-18", L"S-1-5-32-544",
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
// CREATOR OWNER and CREATOR GROUP stand for the creator of what is created below; on
// the object itself they match nobody.
constexpr const wchar_t* kPlaceholderSids[] = {L"S-1-3-0", L"S-1-3-1"};

// Owned by Administrators (an owner may always rewrite the list, so never the user
// whose elevated copy made it); full control for SYSTEM and Administrators, inherited
// by files and folders below; "P" keeps the parent's entries out.
constexpr wchar_t kAdministratorsOnlyDescriptor[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsOneOf(PSID sid, const wchar_t* const* list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    PSID known = nullptr;
    if (!ConvertStringSidToSidW(list[i], &known)) continue;
    const bool same = EqualSid(sid, known) != FALSE;
    LocalFree(known);
    if (same) return true;
  }
  return false;
}

bool IsAdministratorSid(PSID sid) {
  return IsOneOf(sid, kAdministratorSids, sizeof kAdministratorSids / sizeof *kAdministratorSids);
}

// The rights that change a key or a file, or that give the power to.
ACCESS_MASK ChangingRights(SE_OBJECT_TYPE type) {
  constexpr ACCESS_MASK common = DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
  if (type == SE_REGISTRY_KEY) return common | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
  return common | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
         FILE_DELETE_CHILD;
}

bool AccessListAllowsOnlyAdministratorsToChange(PACL list, SE_OBJECT_TYPE type) {
  // No list at all lets everyone do everything.
  if (!list) return false;
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(list, &size, sizeof size, AclSizeInformation)) return false;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) return false;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    // Denials only take rights away; an entry only passed on does not apply here.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
      continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & ChangingRights(type)) == 0) continue;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (!IsAdministratorSid(sid) &&
        !IsOneOf(sid, kPlaceholderSids, sizeof kPlaceholderSids / sizeof *kPlaceholderSids))
      return false;
  }
  return true;
}

}  // namespace

bool OnlyAdministratorsCanChange(HANDLE object, SE_OBJECT_TYPE type) {
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, type, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  // The owner may always rewrite the access list.
  const bool result =
      owner && IsAdministratorSid(owner) && AccessListAllowsOnlyAdministratorsToChange(list, type);
  LocalFree(descriptor);
  return result;
}

AdministratorsOnlySecurity::AdministratorsOnlySecurity() {
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsOnlyDescriptor,
                                                            SDDL_REVISION_1, &descriptor_, nullptr))
    descriptor_ = nullptr;
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

AdministratorsOnlySecurity::~AdministratorsOnlySecurity() {
  if (descriptor_) LocalFree(descriptor_);
}

}  // namespace orvanel::platform::win32
