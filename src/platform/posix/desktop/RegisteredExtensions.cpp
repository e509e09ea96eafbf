/*
 * Reads back from the registry whether Orvanel's class has an open command, and which of the
 * root's ".ext" sub-keys have exactly the class name as their default value. Any failure to read,
 * other than a missing command key, gives nothing, so the caller never projects a partial list.
 */
#include "platform/posix/desktop/RegisteredExtensions.h"

#include <cstdint>

#include "platform/Registry.h"

namespace orvanel::platform::posix {
namespace {

namespace registry = platform::registry;
using registry::Status;

// The names registration writes (the Windows shell reads the same ones).
constexpr char16_t kClassName[] = u"Orvanel";
constexpr char16_t kClassOpenCommand[] = u"Orvanel\\shell\\open\\command";

// A default value names the class only when it reads exactly its name.
bool NamesClass(const registry::Key& extension) {
  char16_t buffer[sizeof kClassName / sizeof(char16_t) + 1] = {};
  uint32_t size = sizeof buffer;
  registry::Type type = registry::Type::None;
  if (registry::QueryValue(extension, u"", buffer, size, &type) != Status::Ok ||
      type != registry::Type::Sz)
    return false;
  // Counting stops at the first null within the returned size, so a stored terminator does not
  // spoil the comparison: "Orvanel" matches, while "orvanel" and "OrvanelX" do not.
  size_t length = 0;
  while (length < size / sizeof(char16_t) && buffer[length] != u'\0') ++length;
  return Text(buffer, length) == kClassName;
}

}  // namespace

std::optional<OrvanelRegistration> ReadOrvanelRegistration() {
  OrvanelRegistration registration;
  registry::Key command;
  // A missing command key is a complete answer: no class, and so no extensions. Any other status
  // means the registry could not be read.
  switch (registry::OpenKey(kClassOpenCommand, registry::Access::Read, command)) {
    case Status::Ok:
      registration.classRegistered = true;
      break;
    case Status::NotFound:
      return registration;
    default:
      return std::nullopt;
  }
  registry::Key root;
  std::vector<Text> names;
  if (registry::OpenKey(Text(), registry::Access::Read, root) != Status::Ok ||
      registry::ListSubkeys(root, names) != Status::Ok)
    return std::nullopt;
  for (const Text& name : names) {
    // Names that are not a dot followed by at least one unit, such as "." or "Orvanel", are
    // skipped; substr(1) drops the dot.
    if (name.size() < 2 || name[0] != u'.') continue;
    registry::Key extension;
    // One extension key that cannot be opened fails the whole read, so the desktop never follows a
    // partial list.
    if (registry::OpenKey(root, name, registry::Access::Read, extension) != Status::Ok)
      return std::nullopt;
    if (NamesClass(extension)) registration.extensions.push_back(name.substr(1));
  }
  return registration;
}

}  // namespace orvanel::platform::posix
