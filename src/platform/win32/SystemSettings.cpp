// Machine-wide settings on Windows: values of HKLM\SOFTWARE\Orvanel, read in the
// registry's 64-bit view on 64-bit Windows (the key as the registry editor shows it, for
// the 32-bit build too). They count only while the key is one that administrators alone
// can change.
#include "platform/SystemSettings.h"

#include <windows.h>

#include <string>

#include "platform/win32/AdministratorsOnly.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvanel";

// A PEM key is a few hundred bytes and an address far less: anything larger is no setting.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// The registry value that holds each setting. The registry store has no counterpart:
// on Windows the store is the system's own HKEY_CLASSES_ROOT.
const wchar_t* ValueNameOf(const std::string& name) {
  if (name == "info_site") return L"InfoSite";
  if (name == "download_site") return L"DownloadSite";
  if (name == "update_key") return L"UpdateKey";
  if (name == "ca_file") return L"CaFile";
  return nullptr;
}

class OpenKey {
 public:
  OpenKey() {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | KEY_WOW64_64KEY, &key_) !=
        ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A string value (REG_SZ), or a multi-string (REG_MULTI_SZ) whose strings are lines of
// one text, as a PEM key may be entered.
std::optional<Text> ReadText(HKEY key, const wchar_t* valueName) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_MULTI_SZ) || bytes > kMaxValueBytes)
    return std::nullopt;
  std::u16string data(bytes / sizeof(char16_t) + 1, u'\0');
  DWORD read = bytes;
  if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &read) != ERROR_SUCCESS ||
      read > bytes || (type != REG_SZ && type != REG_MULTI_SZ))
    return std::nullopt;
  data.resize(read / sizeof(char16_t));
  // The stored text need not end in a null; what follows the last string is dropped.
  while (!data.empty() && data.back() == u'\0') data.pop_back();
  if (type == REG_MULTI_SZ) {
    for (char16_t& c : data)
      if (c == u'\0') c = u'\n';
    if (!data.empty()) data += u'\n';
  } else if (data.find(u'\0') != Text::npos) {
    return std::nullopt;  // a string with a null inside is no single setting
  }
  return data;
}

}  // namespace

std::optional<std::string> SystemSetting(const std::string& name) {
  const wchar_t* valueName = ValueNameOf(name);
  if (!valueName) return std::nullopt;
  const OpenKey key;
  if (!key.get() ||
      !win32::OnlyAdministratorsCanChange(reinterpret_cast<HANDLE>(key.get()), SE_REGISTRY_KEY))
    return std::nullopt;
  const std::optional<Text> text = ReadText(key.get(), valueName);
  if (!text || text->empty()) return std::nullopt;
  return WideToUtf8(*text);
}

}  // namespace orvanel::platform
