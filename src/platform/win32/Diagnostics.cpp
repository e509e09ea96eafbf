// Diagnostics go to standard error when the process was given one (a console, or a
// file or pipe of whoever started it, such as an installer script that captures the
// output), and to the debugger output always, where DebugView or a debugger shows them.
#include "platform/Diagnostics.h"

#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

// A console takes the text as characters; a file or pipe takes the UTF-8 bytes, as
// the C runtime's stderr would pass them on. One call each, so that lines from several
// processes sharing the stream do not interleave.
void WriteToStandardError(const std::string& bytes, const Text& characters) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(error, &mode)) {
    WriteConsoleW(error, win32::Wide(characters), static_cast<DWORD>(characters.size()), &written,
                  nullptr);
    return;
  }
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void ReportDiagnostic(const std::string& line) {
  const std::string bytes = line + "\n";
  const Text whole = Utf8ToWide(bytes);
  WriteToStandardError(bytes, whole);
  OutputDebugStringW(win32::Wide(whole));
}

}  // namespace orvanel::platform
