// A new file of a download's own on Windows: CREATE_NEW fails on any name that exists,
// a link or junction included.
#include <windows.h>

#include <cwchar>

#include "platform/Files.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform {

Text CreateUniqueFile(const Text& pathPrefix) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L".%06x",
                  (GetTickCount() ^ (GetCurrentProcessId() << 8) ^ ++counter * 2654435761u) & 0xFFFFFF);
    const Text path = pathPrefix + win32::FromWide(suffix);
    const HANDLE file = CreateFileW(win32::Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return Text();
}

}  // namespace orvanel::platform
