#include "platform/posix/desktop/DesktopEntryText.h"

#include <glib.h>

namespace orvanel::platform::posix {
namespace {

// The program as the one quoted argument of an Exec line. Quoting escapes '"', '`',
// '$' and '\' with a '\'; the value's own escaping, undone before the quoting, then
// doubles every '\' of that; '%' is doubled, as it would start a field code.
std::optional<std::string> ExecArgument(const std::string& program) {
  if (!g_utf8_validate(program.data(), static_cast<gssize>(program.size()), nullptr))
    return std::nullopt;
  std::string quoted = "\"";
  for (const char c : program) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '"' || c == '`' || c == '$') {
      quoted += std::string("\\\\") + c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::optional<std::string> DesktopEntryText(const std::string& program,
                                            const std::vector<std::string>& types) {
  const std::optional<std::string> exec = ExecArgument(program);
  if (!exec) return std::nullopt;
  std::string mimeTypes;
  for (const std::string& type : types) mimeTypes += type + ";";
  // Written by Orvanel's registration and removed by its unregistration.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Orvanel\n"
         "Comment=Finds software for files that nothing else opens\n"
         "Exec=" +
         *exec +
         " %f\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "MimeType=" +
         mimeTypes + "\n";
}

}  // namespace orvanel::platform::posix
