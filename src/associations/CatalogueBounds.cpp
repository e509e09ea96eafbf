/*
 * Bounds what an elevated copy takes from a handed-over catalogue. MeasureCatalogue first checks
 * the file's byte size, reading only until the total passes kMaxCatalogueBytes. It then counts
 * just the extensions that IsPlausibleExtension accepts, using the same line rules as
 * ForEachCatalogueExtension.
 */
#include "associations/CatalogueBounds.h"

#include <cerrno>
#include <cstdio>

#include "associations/Catalogue.h"
#include "common/DataFiles.h"
#include "platform/Files.h"

namespace orvanel {
namespace {

bool IsPlausibleCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'.' || c == u'_' || c == u'-' || c == u'+' || c == u'~';
}

// Nothing, or more bytes than any catalogue needs. A file that its platform refused
// for its size (EFBIG) is such a file.
bool IsTooLarge(const Text& path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  // A file that cannot be opened counts as too large only on EFBIG, so a missing catalogue falls
  // through and counts zero extensions, giving Within.
  if (!file) return errno == EFBIG;
  uint64_t total = 0;
  char chunk[16384];
  size_t count;
  // Stops once the total passes the limit, so at most one chunk beyond 1 MiB is read, however
  // large the file is.
  while (total <= kMaxCatalogueBytes && (count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    total += count;
  std::fclose(file);
  return total > kMaxCatalogueBytes;
}

}  // namespace

bool IsPlausibleExtension(const Text& extension) {
  if (extension.empty() || extension.size() > kMaxPlausibleExtensionLength) return false;
  for (const char16_t c : extension) {
    if (!IsPlausibleCharacter(c)) return false;
  }
  return true;
}

CatalogueSize MeasureCatalogue(const Text& dataFolder) {
  if (IsTooLarge(dataFolder + kCatalogueFileName)) return CatalogueSize::TooLarge;
  size_t extensions = 0;
  ForEachCatalogueExtension(dataFolder, [&](const Text& extension) {
    if (IsPlausibleExtension(extension)) ++extensions;
  });
  return extensions > kMaxCatalogueExtensions ? CatalogueSize::TooManyExtensions
                                              : CatalogueSize::Within;
}

}  // namespace orvanel
