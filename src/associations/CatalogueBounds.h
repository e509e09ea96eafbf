// What a copy with administrator rights registers of a catalogue that the user who asked
// for it handed over. That catalogue is the user's own file and could list anything; the
// machine-wide registry keeps what is registered for every user, so it takes at most a
// real catalogue's worth, and only names that can be extensions.
#pragma once

#include <cstddef>

#include "common/Text.h"

namespace orvanel {

// The site's catalogue lists about 550 extensions, the desktop's types name some 1,100
// and the benchmark's catalogue 30,000: twice that leaves room to grow.
inline constexpr size_t kMaxCatalogueExtensions = 65536;
// The longest extension the desktop's types name has 17 characters ("raw-disk-image.xz").
inline constexpr size_t kMaxPlausibleExtensionLength = 32;

// 1 to kMaxPlausibleExtensionLength characters, each an ASCII letter or digit or one of
// ". _ - + ~".
bool IsPlausibleExtension(const Text& extension);

enum class CatalogueSize {
  Within,             // within the bounds, or no catalogue at all
  TooLarge,           // more than kMaxCatalogueBytes
  TooManyExtensions,  // more than kMaxCatalogueExtensions plausible extensions
};

// Reads the catalogue in `dataFolder` without registering anything.
CatalogueSize MeasureCatalogue(const Text& dataFolder);

}  // namespace orvanel
