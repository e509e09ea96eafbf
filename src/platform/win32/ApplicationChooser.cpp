// The system's Open With chooser, which rundll32.exe shows for the file. rundll32.exe is
// named by its full path in the system folder: a bare name would be looked for in the
// current directory first, where a file of that name could be anyone's.
#include <windows.h>

#include <shellapi.h>

#include "platform/Ui.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform::ui {
namespace {

// "<system folder>\rundll32.exe"; empty when the system folder cannot be told.
Text SystemRundll32() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A length of MAX_PATH or more is the size the folder would need: it did not fit.
  if (length == 0 || length >= MAX_PATH) return Text();
  Text path = win32::FromWide(folder, length);
  if (path.back() != u'\\') path += u'\\';
  return path + u"rundll32.exe";
}

}  // namespace

bool ShowApplicationChooser(const Text& filePath) {
  const Text rundll32 = SystemRundll32();
  if (rundll32.empty()) return false;
  // The path follows the entry point's name directly, unquoted, as the chooser expects.
  const Text parameters = u"shell32.dll,OpenAs_RunDLL " + filePath;
  const HINSTANCE result = ShellExecuteW(nullptr, nullptr, win32::Wide(rundll32),
                                         win32::Wide(parameters), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace orvanel::platform::ui
