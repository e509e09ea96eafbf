// On Windows the record is the string value HighestRelease ("<major>.<minor>") of
// HKLM\SOFTWARE\Orvanel in the registry's 64-bit view, where the machine-wide settings
// live: a key that only administrators may change, and that counts only while it is one.
#include "platform/ReleaseFloor.h"

#include <windows.h>

#include <string>

#include "platform/win32/AdministratorsOnly.h"

namespace orvanel::platform {
namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvanel";
constexpr wchar_t kValueName[] = L"HighestRelease";
constexpr DWORD kMaxCharacters = 32;

class Key {
 public:
  explicit Key(HKEY key = nullptr) : key_(key) {}
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

bool AdministratorsAlone(HKEY key) {
  return win32::OnlyAdministratorsCanChange(reinterpret_cast<HANDLE>(key), SE_REGISTRY_KEY);
}

// Digits only, no sign or blank, at most nine of them.
bool ParseNumber(const std::wstring& digits, int32_t& value) {
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  return true;
}

std::optional<ReleaseNumber> ReadRecord(HKEY key) {
  wchar_t text[kMaxCharacters + 1] = {};
  DWORD type = 0;
  DWORD bytes = kMaxCharacters * sizeof(wchar_t);
  if (RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  std::wstring value(text, bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  const size_t dot = value.find(L'.');
  ReleaseNumber release;
  if (dot == std::wstring::npos || !ParseNumber(value.substr(0, dot), release.major) ||
      !ParseNumber(value.substr(dot + 1), release.minor))
    return std::nullopt;
  return release;
}

bool IsAbove(ReleaseNumber a, ReleaseNumber b) {
  return a.major > b.major || (a.major == b.major && a.minor > b.minor);
}

}  // namespace

std::optional<ReleaseNumber> HighestSeenRelease() {
  Key key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | KEY_WOW64_64KEY, key.out()) !=
          ERROR_SUCCESS ||
      !AdministratorsAlone(key.get()))
    return std::nullopt;
  return ReadRecord(key.get());
}

bool RecordSeenRelease(ReleaseNumber release) {
  // Only an administrator can create or write the key; a key made under HKLM\SOFTWARE
  // is the administrators' alone.
  Key key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0,
                      KEY_READ | KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.out(),
                      nullptr) != ERROR_SUCCESS ||
      !AdministratorsAlone(key.get()))
    return false;
  if (const auto recorded = ReadRecord(key.get()); recorded && !IsAbove(release, *recorded))
    return true;
  // Widened from the narrow digits: std::to_wstring would bring in MinGW's wide printf,
  // and with it wide output imports that the XP import list does not vouch for.
  const std::string digits = std::to_string(release.major) + "." + std::to_string(release.minor);
  const std::wstring text(digits.begin(), digits.end());
  return RegSetValueExW(key.get(), kValueName, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace orvanel::platform
