// Process and user facts on Windows: the module's file name, the roaming
// application-data folder, membership of the Administrators group, the command
// line as the shell splits it, and the shell's "runas" and "open" verbs.
// shell32 (delay-loaded) brings user32 and with it the desktop: the folder and the
// command line are found without it where the system allows, as a run that shows no
// window never needs the shell.
#include "platform/System.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "platform/SystemSettings.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/UsersOwnFolder.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

using win32::FromWide;
using win32::Wide;

// Takes GetLastError into a SystemError.
[[noreturn]] void ThrowLastError(const char* what, DWORD code) { throw SystemError(what, code); }

}  // namespace

Text ExecutablePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return length == 0 ? Text() : FromWide(path, length < MAX_PATH ? length : MAX_PATH - 1);
}

namespace {

// The user's own profile folder, from the process token (userenv, never the
// environment, which the caller of an elevated copy chose); empty when unknown.
std::wstring ProfileFolder() {
  using GetProfile = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);
  const auto getProfile =
      win32::SystemFunctionAs<GetProfile>(L"userenv.dll", "GetUserProfileDirectoryW");
  HANDLE token = nullptr;
  if (!getProfile || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  const bool found = getProfile(token, path, &size) != FALSE;
  CloseHandle(token);
  return found ? std::wstring(path) : std::wstring();
}

// The roaming application-data folder as the shell keeps it for the user, in "User
// Shell Folders" (an administrator's redirection included), when its value is a path
// of its own or one under %USERPROFILE% and names an existing folder; empty otherwise,
// and the shell is asked.
std::wstring ApplicationDataFolderOfProfile() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                    0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return {};
  wchar_t value[MAX_PATH] = L"";
  DWORD bytes = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  const LONG read =
      RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  std::wstring path(value, bytes / sizeof(wchar_t));
  while (!path.empty() && path.back() == L'\0') path.pop_back();
  static const std::wstring kProfile = L"%USERPROFILE%";
  if (type == REG_EXPAND_SZ && path.compare(0, kProfile.size(), kProfile) == 0) {
    const std::wstring profile = ProfileFolder();
    if (profile.empty()) return {};
    path = profile + path.substr(kProfile.size());
  }
  // Another variable, a relative path or one too long is left to the shell.
  if (path.find(L'%') != std::wstring::npos || path.find(L'\0') != std::wstring::npos ||
      path.size() >= MAX_PATH || path.size() < 3 ||
      !(path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\')))
    return {};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return {};
  return path;
}

}  // namespace

Text RoamingApplicationDataFolder() {
  const std::wstring own = ApplicationDataFolderOfProfile();
  if (!own.empty()) return FromWide(own.c_str());
  wchar_t path[MAX_PATH] = L"";
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE)) return Text();
  return FromWide(path);
}

char16_t PathSeparator() { return u'\\'; }

bool EnsureFolder(const Text& path) {
  Text folder = path;
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (folder.empty()) return false;
  // An elevated copy makes each missing folder relative to the real folder above it and
  // takes no junction or symbolic link on the way: the caller who made one could send
  // the copy's files anywhere; and it makes the data folder only where the user could.
  // The user's own process may.
  if (IsElevatedCopy()) return win32::HoldFolderOfElevatedCopy(folder, true).valid();
  const DWORD attributes = GetFileAttributesW(Wide(folder));
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t separator = folder.find_last_of(u"\\/");
  // "C:" and "\\server\share" need no creating: they exist or the creation below fails.
  if (separator != Text::npos && separator > 0 && folder[separator - 1] != u':' &&
      !EnsureFolder(folder.substr(0, separator)))
    return false;
  return CreateDirectoryW(Wide(folder), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool IsAdministrator() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  BOOL member = FALSE;
  DWORD failure = ERROR_SUCCESS;
  const char* failedCall = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
    failure = GetLastError();
    failedCall = "AllocateAndInitializeSid";
  } else if (!CheckTokenMembership(nullptr, administrators, &member)) {
    failure = GetLastError();
    failedCall = "CheckTokenMembership";
  }
  if (administrators) FreeSid(administrators);
  if (failedCall) ThrowLastError(failedCall, failure);
  return member != FALSE;
}

std::vector<Text> CommandLineArguments() {
  // The shell's splitting lives in shcore from Windows 8.1 on (shell32 passes it on);
  // older systems have it in shell32 only.
  using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  Split split = win32::SystemFunctionAs<Split>(L"shcore.dll", "CommandLineToArgvW");
  if (!split) split = CommandLineToArgvW;
  int count = 0;
  wchar_t** arguments = split(GetCommandLineW(), &count);
  std::vector<Text> result;
  if (!arguments) return result;
  for (int i = 0; i < count; ++i) result.push_back(FromWide(arguments[i]));
  LocalFree(arguments);
  return result;
}

void StartElevated(const Text& program, const Text& parameters) {
  // The system asks for consent. Its answer is not looked at: a refusal was the user's
  // own choice at the system's prompt, and a copy that starts reports its own failures,
  // while this process ends at once whatever happens.
  ShellExecuteW(nullptr, L"runas", Wide(program), parameters.empty() ? nullptr : Wide(parameters),
                nullptr, SW_SHOWNORMAL);
}

bool OpenUrlInBrowser(const Text& url) {
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", Wide(url), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace orvanel::platform
