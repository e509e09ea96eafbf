#include "associations/Associator.h"

#include <utility>

#include "associations/ExclusionList.h"

namespace orvanel {

Associator::Associator(Text modulePath, platform::InstanceHandle& instanceHandle, Text dataFolder)
    : modulePath(std::move(modulePath)),
      instanceHandle(instanceHandle),
      dataFolder(std::move(dataFolder)),
      exclusions(ExclusionList()) {}

namespace {

// Registry names are case-insensitive, so "EXE" names the key of "exe": the list is
// compared as the registry compares names. Besides ASCII letters, two characters
// upper-case to an ASCII letter (dotless i to I, long s to S) and are folded too.
char16_t FoldedLikeRegistryNames(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - u'a' + u'A');
  if (unit == u'\u0131') return u'I';
  if (unit == u'\u017F') return u'S';
  return unit;
}

bool SameRegistryName(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldedLikeRegistryNames(a[i]) != FoldedLikeRegistryNames(b[i])) return false;
  }
  return true;
}

}  // namespace

bool Associator::IsExcluded(const Text& extension) const {
  for (const Text& entry : exclusions) {
    if (SameRegistryName(entry, extension)) return true;
  }
  return false;
}

}  // namespace orvanel
