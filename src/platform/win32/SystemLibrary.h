// Functions of system libraries that a run may do without, found at run time. Each
// library is taken from the system folder by its full path, never from the search
// order (the current directory, PATH), and stays loaded for the rest of the run.
#pragma once

#include <windows.h>

namespace orvanel::platform::win32 {

// The function `name` of the system folder's library `fileName`; null when this
// Windows has no such library or function.
FARPROC SystemFunction(const wchar_t* fileName, const char* name);

template <typename Function>
Function SystemFunctionAs(const wchar_t* fileName, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(fileName, name)));
}

}  // namespace orvanel::platform::win32
