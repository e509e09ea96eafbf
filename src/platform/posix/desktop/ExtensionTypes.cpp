/*
 * Turns an extension from the registry into the desktop's names for it: a lower-case ASCII form
 * checked character by character, the type GIO guesses from a file name alone, Orvanel's prefixed
 * type for extensions GIO does not know, and a check that a guessed type name has only plain
 * characters.
 */
#include "platform/posix/desktop/ExtensionTypes.h"

#include <gio/gio.h>

#include "platform/posix/desktop/DesktopNames.h"

namespace orvanel::platform::posix {
namespace {

constexpr size_t kMaxExtensionLength = 100;
constexpr char kUnknownType[] = "application/octet-stream";

bool IsAsciiAlphanumeric(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

// The registry keeps extensions without their dot, so a leading dot is refused, but inner dots
// pass: u"Tar.GZ" gives "tar.gz", while u"tar gz" gives nothing.
std::optional<std::string> DesktopExtension(const Text& extension) {
  if (extension.empty() || extension.size() > kMaxExtensionLength || extension[0] == u'.')
    return std::nullopt;
  std::string ascii;
  for (const char16_t c : extension) {
    if (!IsAsciiAlphanumeric(c) && c != u'+' && c != u'-' && c != u'_' && c != u'.')
      return std::nullopt;
    // Only A to Z are lowered; every other accepted unit is already below 0x80, so the cast to
    // char keeps it whole.
    ascii += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  return ascii;
}

std::string ContentTypeOfExtension(const Text& extension) {
  const std::string name = "file." + WideToUtf8(extension);
  // A name with a folder separator or a null in it is no file name of that extension.
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return kUnknownType;
  // With no data given, GIO judges by the name alone; the string it returns is newly allocated and
  // freed below.
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  std::string result = type ? type : kUnknownType;
  g_free(type);
  return result;
}

std::string OwnTypeOf(const std::string& desktopExtension) {
  return kOwnTypePrefix + desktopExtension;
}

bool IsOwnType(const std::string& type, const std::string& desktopExtension) {
  // An unknown type counts as Orvanel's own because its package is what gives the extension the
  // prefixed type, which GIO then reports once the package has been read.
  return type == kUnknownType || type == OwnTypeOf(desktopExtension);
}

bool IsPlainTypeName(const std::string& type) {
  const size_t slash = type.find('/');
  // "text/plain" passes with its slash at 4; "text", "/plain" and "text/" all fail here.
  if (slash == 0 || slash == std::string::npos || slash + 1 == type.size()) return false;
  for (size_t i = 0; i < type.size(); ++i) {
    const char c = type[i];
    // Only the first slash is allowed, so "a/b/c" fails at its second slash.
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '_' ||
                         (c == '/' && i == slash);
    if (!allowed) return false;
  }
  return true;
}

}  // namespace orvanel::platform::posix
