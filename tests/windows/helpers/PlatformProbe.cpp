// Asks the Windows platform layer what an elevated copy gets, for the tests to compare
// with what they set up in the prefix:
//
//   platform_probe settings                 whether this is an elevated copy, and each
//                                           machine-wide setting ("-" when unset)
//   platform_probe take NAME MAX_BYTES [start]
//                                           takes the data folder's file NAME, prints the
//                                           copy and the security of its folders, and
//                                           with "start" starts it
//   platform_probe start PATH               starts PATH as a protected copy
//   platform_probe data-folder              the roaming application-data folder as the
//                                           platform layer finds it, and as the shell does
//   platform_probe md5 TEXT...              the platform layer's MD5 of each TEXT
//   platform_probe settings-key-access SDDL gives HKLM\SOFTWARE\Orvanel the owner and
//                                           access list SDDL (as an administrator may, or
//                                           get wrong)
//
// Lines are "key<TAB>value", UTF-8, a line end in a value written as \n. Exit code 0 on success, 3
// when nothing was taken, 4 when nothing was started, 1 for a usage error.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Digest.h"
#include "platform/ProtectedCopy.h"
#include "platform/System.h"
#include "platform/SystemSettings.h"

namespace {

using orvanel::Text;

Text FromWide(const wchar_t* text) { return Text(reinterpret_cast<const char16_t*>(text)); }
const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// One line per key: a line end inside the value is written as the two characters \n.
void Print(const char* key, const std::string& value) {
  std::string line;
  for (char c : value) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::printf("%s\t%s\n", key, line.c_str());
}

// The owner and access list of a file or folder in the security descriptor language.
std::string SecurityOf(const Text& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(Wide(path), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return "unreadable";
  wchar_t* text = nullptr;
  std::string result = "unconvertible";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
          &text, nullptr)) {
    result = orvanel::WideToUtf8(FromWide(text));
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char b : bytes) {
    hex += "0123456789abcdef"[b >> 4];
    hex += "0123456789abcdef"[b & 15];
  }
  return hex;
}

Text FolderOf(const Text& path) { return path.substr(0, path.find_last_of(u'\\')); }

int Settings() {
  Print("elevated", orvanel::platform::IsElevatedCopy() ? "1" : "0");
  for (const char* name : {"info_site", "download_site", "update_key", "ca_file", "registry"}) {
    const auto value = orvanel::platform::SystemSetting(name);
    Print(name, value ? *value : "-");
  }
  return 0;
}

int Take(const Text& name, uint64_t maxBytes, bool start) {
  const auto copy = orvanel::platform::TakeFromCaller(name, maxBytes);
  if (!copy) return 3;
  Print("path", orvanel::WideToUtf8(copy->path));
  Print("size", std::to_string(copy->size));
  Print("sha256", Hex(copy->sha256));
  const Text folder = FolderOf(copy->path);
  Print("file", SecurityOf(copy->path));
  Print("folder", SecurityOf(folder));
  Print("base", SecurityOf(FolderOf(folder)));
  if (!start) return 0;
  return orvanel::platform::StartProtected(copy->path) ? 0 : 4;
}

int SetSettingsKeyAccess(const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return 1;
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvanel", 0,
                              WRITE_DAC | WRITE_OWNER | KEY_WOW64_64KEY, &key);
  if (result == ERROR_SUCCESS) {
    result =
        RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor);
    RegCloseKey(key);
  }
  LocalFree(descriptor);
  return result == ERROR_SUCCESS ? 0 : 1;
}

int DataFolder() {
  Print("folder", orvanel::WideToUtf8(orvanel::platform::RoamingApplicationDataFolder()));
  wchar_t shell[MAX_PATH] = L"";
  Print("shell", SHGetSpecialFolderPathW(nullptr, shell, CSIDL_APPDATA, FALSE)
                     ? orvanel::WideToUtf8(FromWide(shell))
                     : "-");
  return 0;
}

int Md5(int count, wchar_t** texts) {
  for (int i = 0; i < count; ++i) {
    const std::string text = orvanel::WideToUtf8(FromWide(texts[i]));
    const auto digest = orvanel::platform::Md5Digest(text);
    Print("md5", Hex(std::string(digest.begin(), digest.end())));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Text command = argc > 1 ? FromWide(argv[1]) : Text();
  int code = 1;
  if (command == u"settings" && argc == 2)
    code = Settings();
  else if (command == u"take" && (argc == 4 || argc == 5))
    code = Take(FromWide(argv[2]), std::wcstoull(argv[3], nullptr, 10),
                argc == 5 && FromWide(argv[4]) == u"start");
  else if (command == u"settings-key-access" && argc == 3)
    code = SetSettingsKeyAccess(argv[2]);
  else if (command == u"data-folder" && argc == 2)
    code = DataFolder();
  else if (command == u"md5" && argc >= 3)
    code = Md5(argc - 2, argv + 2);
  else if (command == u"start" && argc == 3)
    code = orvanel::platform::StartProtected(FromWide(argv[2])) ? 0 : 4;
  std::fflush(stdout);
  return code;
}
