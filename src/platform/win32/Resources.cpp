// The program's own resources, compiled into the executable from Orvanel.rc. Strings
// are read from the string table with kernel32's resource calls rather than user32's
// LoadStringW, so that a run that shows no window does not load user32 for a text.
#include "platform/Resources.h"

#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

// As LoadStringW into a buffer of this many characters: a longer string is cut to one
// less, the last being the null.
constexpr size_t kStringBufferCharacters = 1024;

}  // namespace

InstanceHandle ProgramInstance() {
  return reinterpret_cast<InstanceHandle>(GetModuleHandleW(nullptr));
}

Text LoadStringResource(InstanceHandle instance, unsigned id) {
  const HMODULE module = static_cast<HMODULE>(instance);
  // Strings come in blocks of sixteen, block n + 1 holding ids 16n to 16n + 15, each
  // a character count followed by that many UTF-16 characters, an empty one a count 0.
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
  if (!found) return Text();
  const HGLOBAL loaded = LoadResource(module, found);
  const auto* block = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  if (!block) return Text();
  const WCHAR* end = block + SizeofResource(module, found) / sizeof(WCHAR);
  for (unsigned index = 0; index < (id & 15); ++index) {
    if (block >= end) return Text();
    block += 1 + *block;
  }
  if (block >= end) return Text();
  size_t length = *block;
  // A count that runs past the block is damage: nothing of it is taken.
  if (length > static_cast<size_t>(end - block - 1)) return Text();
  if (length > kStringBufferCharacters - 1) length = kStringBufferCharacters - 1;
  return win32::FromWide(block + 1, length);
}

}  // namespace orvanel::platform
