/*
 * Builds an information page's address from the site base, the page kind, the percent-encoded
 * extension, a slash, the publisher and the id query, in that order.
 */
#include "prompt/InfoPageAddress.h"

#include "common/ProgramInfo.h"
#include "platform/Settings.h"

namespace orvanel {
namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

Text PercentEncode(const Text& text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  Text encoded;
  // Encodes UTF-8 bytes, not UTF-16 units: é becomes bytes C3 A9, so it yields "%C3%A9".
  for (const char c : WideToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded.push_back(byte);
    } else {
      encoded.push_back(u'%');
      // High nibble first, in upper-case hex: a space (0x20) becomes "%20".
      encoded.push_back(static_cast<char16_t>(kHexDigits[byte >> 4]));
      encoded.push_back(static_cast<char16_t>(kHexDigits[byte & 0x0F]));
    }
  }
  return encoded;
}

Text InfoPageAddress(const Text& pageKind, const Text& extension, const Text& idQuery) {
  return InfoSiteBase() + pageKind + PercentEncode(extension) + u"/" + kPublisher + idQuery;
}

}  // namespace orvanel
