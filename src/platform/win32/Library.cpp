// Run-time libraries on Windows, taken only from the program's own folder. A bare name
// would let the system's search order find a copy in the current directory or on PATH,
// which anyone who can write there could plant; so the library is named by its full
// path, and the current directory is taken out of the search for what it imports.
#include "platform/Library.h"

#include <windows.h>

#include <string>

namespace orvanel::platform {
namespace {

// The folder of the running program with its closing backslash; empty when the system
// cannot tell it in full.
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that fills the buffer was cut short: its folder is not known.
  if (length == 0 || length >= MAX_PATH) return std::string();
  const std::string program(path, length);
  const size_t separator = program.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : program.substr(0, separator + 1);
}

bool IsBareFileName(const char* fileName) {
  const std::string name(fileName);
  return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

}  // namespace

LibraryHandle LoadLibraryByName(const char* fileName) {
  if (!fileName || !*fileName || !IsBareFileName(fileName)) return nullptr;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return nullptr;
  // An empty DLL directory removes the current directory from the search for the
  // libraries that this one imports.
  if (!SetDllDirectoryA("")) return nullptr;
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH looks for its imports beside it first.
  const std::string fullPath = folder + fileName;
  return reinterpret_cast<LibraryHandle>(
      LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* FindEntryPoint(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace orvanel::platform
