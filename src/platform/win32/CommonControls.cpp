#include "platform/win32/CommonControls.h"

#include <windows.h>

namespace orvanel::platform::win32 {

void LoadCommonControls() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // The manifest's activation context sends a load of comctl32 to the side-by-side
  // version 6, as an import of it would be. The library stays loaded for the run.
  const HMODULE library = LoadLibraryW(L"comctl32.dll");
  if (!library) return;
  using InitFunction = void(WINAPI*)();
  const auto init = reinterpret_cast<InitFunction>(GetProcAddress(library, "InitCommonControls"));
  if (init) init();
}

}  // namespace orvanel::platform::win32
