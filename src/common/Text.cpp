/*
 * Converts between UTF-8 bytes and UTF-16 Text. Utf8ToWide replaces each maximal invalid
 * subsequence with U+FFFD. PathFromBytes instead keeps each invalid byte as a lone surrogate in
 * U+DC80 to U+DCFF, so PathBytes can restore the exact bytes. WidenBytes maps bytes one for one
 * without decoding.
 */
#include "common/Text.h"

namespace orvanel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendCodePoint(Text& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // Splits into a surrogate pair, e.g. U+1F600 less 0x10000 is 0xF600, giving 0xD800+0x3D =
    // 0xD83D and 0xDC00+0x200 = 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Length of the well-formed sequence starting at s[i], or the length of its maximal
// invalid prefix (at least 1) with *valid cleared, following Unicode's guidance.
size_t DecodeOne(const std::string& s, size_t i, char32_t& cp, bool& valid) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  valid = false;
  if (b0 < 0x80) {
    cp = b0;
    valid = true;
    return 1;
  }
  size_t need;
  // lo and hi bound only the second byte: E0 needs A0 or more and F0 needs 90 or more against
  // overlong forms, and F4 allows at most 8F to stay within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    // A broken sequence returns the count of bytes accepted so far, so the offending byte starts
    // the next decode, e.g. E2 82 41 gives one replacement for E2 82, then 'A'.
    if (i + k >= s.size()) return k;
    const unsigned char b = byte(i + k);
    if (b < lo || b > hi) return k;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  valid = true;
  return k;
}

}  // namespace

Text Utf8ToWide(const std::string& bytes) {
  Text out;
  // One unit per byte is enough, since no code point takes more UTF-16 units than UTF-8 bytes.
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    bool valid = false;
    i += DecodeOne(bytes, i, cp, valid);
    AppendCodePoint(out, valid ? cp : kReplacement);
  }
  return out;
}

namespace {

// A byte that is no part of valid UTF-8 in a path: kept as the lone low surrogate
// U+DC80 to U+DCFF, which valid UTF-8 never yields.
constexpr char16_t kEscapedByteBase = 0xDC00;

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

std::string EncodeUtf8(const Text& text, bool unescapeBytes) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate followed by a low one forms one code point, e.g. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unescapeBytes && IsEscapedByte(text[i])) {
      out.push_back(static_cast<char>(text[i] - kEscapedByteBase));
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Any other lone surrogate, including every escaped byte in WideToUtf8, is written as
      // U+FFFD.
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::string WideToUtf8(const Text& text) { return EncodeUtf8(text, false); }

Text PathFromBytes(const std::string& bytes) {
  Text out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    bool valid = false;
    const size_t length = DecodeOne(bytes, i, cp, valid);
    if (valid) {
      AppendCodePoint(out, cp);
    } else {
      // Every byte of an invalid prefix is 0x80 or above, being a lead byte or an accepted
      // continuation byte, so it lands in U+DC80 to U+DCFF, e.g. 0xFF becomes U+DCFF.
      for (size_t k = i; k < i + length; ++k)
        out.push_back(static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[k])));
    }
    i += length;
  }
  return out;
}

std::string PathBytes(const Text& path) { return EncodeUtf8(path, true); }

Text WidenBytes(const std::string& bytes) {
  Text out(bytes.size(), u'\0');
  // Each byte becomes the code unit of the same value, without UTF-8 decoding.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

}  // namespace orvanel
