#include "platform/posix/store/RegistryNames.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <memory>

namespace orvanel::platform::posix {
namespace {

constexpr size_t kMaxKeyNameLength = 255;

// Upper case of every code unit, built once. Surrogates stay as they are, like
// Windows' per-unit upcase table; without the C.UTF-8 locale only A to Z fold.
const std::array<char16_t, 0x10000>& UpcaseTable() {
  static const auto table = [] {
    auto upcase = std::make_unique<std::array<char16_t, 0x10000>>();
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
      char32_t upper = unit;
      if (unit >= u'a' && unit <= u'z') {
        upper = unit - u'a' + u'A';
      } else if (utf8 && unit >= 0x80 && (unit < 0xD800 || unit > 0xDFFF)) {
        const wint_t mapped = towupper_l(static_cast<wint_t>(unit), utf8);
        if (mapped < 0x10000 && (mapped < 0xD800 || mapped > 0xDFFF)) upper = mapped;
      }
      (*upcase)[unit] = static_cast<char16_t>(upper);
    }
    if (utf8) freelocale(utf8);
    return upcase;
  }();
  return *table;
}

// Writes the unit at `out` and returns the end of what it wrote.
char* PutUnit(char* out, char16_t unit) {
  if (unit < 0x80) {
    *out++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *out++ = static_cast<char>(0xC0 | unit >> 6);
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | unit >> 12);
    *out++ = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

size_t UnitSize(char16_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }

// The units as stored, each mapped first (to fold it, or not). Sized exactly, so
// that a short name needs no allocation: a bulk of writes stores many of them.
template <typename Map>
std::string Stored(const Text& name, Map map) {
  size_t size = 0;
  for (const char16_t unit : name) size += UnitSize(map(unit));
  std::string bytes(size, '\0');
  char* end = bytes.data();
  for (const char16_t unit : name) end = PutUnit(end, map(unit));
  return bytes;
}

bool IsAscii(const Text& name) {
  char16_t any = 0;
  for (const char16_t unit : name) any |= unit;
  return any < 0x80;
}

// ASCII names, nearly all that registration writes, are stored a byte per unit
// without the table, which is built only for the first name beyond ASCII. A key
// name (at most 255 units) is written out on the stack and copied once.
template <typename Map>
std::string StoredAscii(const Text& name, Map map) {
  constexpr size_t kOnStack = 256;
  if (name.size() > kOnStack) {
    std::string bytes(name.size(), '\0');
    for (size_t i = 0; i < name.size(); ++i) bytes[i] = static_cast<char>(map(name[i]));
    return bytes;
  }
  char bytes[kOnStack];
  for (size_t i = 0; i < name.size(); ++i) bytes[i] = static_cast<char>(map(name[i]));
  return std::string(bytes, name.size());
}

}  // namespace

std::string FoldName(const Text& name) {
  if (IsAscii(name)) {
    return StoredAscii(name, [](char16_t unit) {
      return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    });
  }
  const auto& upcase = UpcaseTable();
  return Stored(name, [&](char16_t unit) { return upcase[unit]; });
}

std::string StoredName(const Text& name) {
  if (IsAscii(name)) return StoredAscii(name, [](char16_t unit) { return unit; });
  return Stored(name, [](char16_t unit) { return unit; });
}

Text NameFromStored(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  Text name;
  name.reserve(size);
  const auto continuation = [&](size_t at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
  for (size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      name.push_back(lead);
      i += 1;
    } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
      name.push_back(static_cast<char16_t>((lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      name.push_back(static_cast<char16_t>((lead & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 |
                                           (bytes[i + 2] & 0x3F)));
      i += 3;
    } else {
      name.push_back(u'\uFFFD');
      i += 1;
    }
  }
  return name;
}

bool SplitKeyPath(const Text& path, std::vector<Text>& components) {
  // The vector's texts are assigned rather than made anew, so that a vector kept
  // for many calls needs no allocation once it has held names as long.
  size_t count = 0;
  const char16_t* const units = path.data();
  const size_t size = path.size();
  for (size_t start = 0; size != 0;) {
    size_t end = start;
    while (end < size && units[end] != u'\\') ++end;
    const size_t length = end - start;
    if (length == 0 || length > kMaxKeyNameLength) {
      components.resize(count);
      return false;
    }
    if (count == components.size()) components.emplace_back();
    // Unit by unit: the library's copy of a few units costs more than the loop.
    Text& component = components[count];
    component.clear();
    for (size_t i = start; i < end; ++i) component.push_back(units[i]);
    ++count;
    if (end == size) break;
    start = end + 1;
  }
  components.resize(count);
  return true;
}

}  // namespace orvanel::platform::posix
