// key_guard.exe <key>: makes a key of HKEY_CLASSES_ROOT one that may only be read, as a
// key protected by an administrator or another program is: its access list becomes a
// single entry granting Everyone KEY_READ, nothing inherited. Keys below it keep their
// own lists. Exit code 0 when done; otherwise 1 with the failing call on standard error.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

int Failed(const char* call, DWORD error) {
  std::fprintf(stderr, "key_guard: %s failed with error %lu\n", call, error);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return Failed("arguments", ERROR_BAD_ARGUMENTS);
  HKEY key = nullptr;
  LONG error = RegOpenKeyExW(HKEY_CLASSES_ROOT, argv[1], 0, WRITE_DAC, &key);
  if (error != ERROR_SUCCESS) return Failed("RegOpenKeyExW", error);

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
    return Failed("AllocateAndInitializeSid", GetLastError());
  std::vector<BYTE> aclBuffer(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
  PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(acl, static_cast<DWORD>(aclBuffer.size()), ACL_REVISION))
    return Failed("InitializeAcl", GetLastError());
  if (!AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone))
    return Failed("AddAccessAllowedAce", GetLastError());
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return Failed("the security descriptor", GetLastError());
  error = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
  FreeSid(everyone);
  RegCloseKey(key);
  return error == ERROR_SUCCESS ? 0 : Failed("RegSetKeySecurity", error);
}
