/*
 * Test helpers over the registry store that the fixture's environment points at, through
 * platform::registry. KeyExists and Value open keys for reading and turn every failure into false
 * or nullopt. SetText and MakeKey create keys and fail the test through gtest assertions when a
 * status is not Ok. StoredValue compares by type and bytes; PrintTo also shows the bytes as UTF-16
 * text when there is an even number of them.
 */
#include "StoreFixture.h"

#include <ostream>
#include <vector>

#include "common/Utf16Le.h"

namespace orvanel::test {

namespace registry = platform::registry;

bool operator==(const StoredValue& a, const StoredValue& b) {
  return a.type == b.type && a.bytes == b.bytes;
}

void PrintTo(const StoredValue& value, std::ostream* os) {
  *os << "type " << static_cast<unsigned>(value.type) << ", " << value.bytes.size() << " bytes";
  // An odd byte count cannot be UTF-16LE, so only the type and size are printed.
  if (value.bytes.size() % 2 == 0) {
    const Text text = FromUtf16Le(value.bytes);
    *os << " \"";
    // Nulls are printed as \0 so that a terminating null stays visible in a failure message.
    for (const char16_t c : text) *os << (c == 0 ? std::string("\\0") : WideToUtf8(Text(1, c)));
    *os << "\"";
  }
}

StoredValue Sz(const Text& text) {
  // The terminator is added before encoding, so Sz(u"ab") holds 6 bytes: a, b and the null, 2
  // bytes each.
  return {platform::registry::Type::Sz, ToUtf16Le(text + u'\0')};
}

// Each test gets its own registry.db inside its fresh folder. The desktop is set to off so that
// only the registry is consulted.
StoreFixture::StoreFixture()
    : store_("ORVANEL_REGISTRY", dir_ / "registry.db"), desktop_("ORVANEL_DESKTOP", "off") {}

bool KeyExists(const Text& path) {
  registry::Key key;
  return registry::OpenKey(path, registry::Access::Read, key) == registry::Status::Ok;
}

std::optional<StoredValue> Value(const Text& path, const Text& name) {
  registry::Key key;
  if (registry::OpenKey(path, registry::Access::Read, key) != registry::Status::Ok) {
    return std::nullopt;
  }
  std::vector<char> buffer(4096);
  // QueryValue is given the buffer's capacity, and on Ok the code uses size as the number of bytes
  // written.
  uint32_t size = static_cast<uint32_t>(buffer.size());
  StoredValue value;
  if (registry::QueryValue(key, name, buffer.data(), size, &value.type) != registry::Status::Ok) {
    return std::nullopt;
  }
  value.bytes.assign(buffer.data(), size);
  return value;
}

void SetText(const Text& path, const Text& name, const Text& text) {
  registry::Key key;
  // A failed ASSERT here returns only from this helper, so callers must check HasFatalFailure
  // themselves.
  ASSERT_EQ(registry::CreateKey(path, key), registry::Status::Ok);
  ASSERT_EQ(registry::SetTextValue(key, name, text), registry::Status::Ok);
}

void MakeKey(const Text& path) {
  registry::Key key;
  ASSERT_EQ(registry::CreateKey(path, key), registry::Status::Ok);
}

}  // namespace orvanel::test
