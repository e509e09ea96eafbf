/*
 * Loads a library from the system directory by its full path and looks up one exported function,
 * returning null when either step fails.
 */
#include "platform/win32/SystemLibrary.h"

#include <string>

namespace orvanel::platform::win32 {

FARPROC SystemFunction(const wchar_t* fileName, const char* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A zero length means the call failed, and MAX_PATH or more means the folder did not fit the
  // buffer; both give null rather than a cut-off path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + fileName;
  const HMODULE library = LoadLibraryW(path.c_str());
  return library ? GetProcAddress(library, name) : nullptr;
}

}  // namespace orvanel::platform::win32
