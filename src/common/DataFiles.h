// The files of the data folder, appended to its path (which ends in a separator).
#pragma once

#include <cstdint>

#include "common/Text.h"

namespace orvanel {

inline const Text kCatalogueFileName = u"extensions.txt";
inline const Text kIgnoreListFileName = u"ignore.txt";
inline const Text kDataVersionFileName = u"data_version.txt";
inline const Text kInstallerFileName = u"installer.exe";
// The signed manifest of an update and its signature, downloaded beside the installer.
inline const Text kManifestFileName = u"update-manifest.txt";
inline const Text kManifestSignatureFileName = u"update-manifest.txt.sig";
// Where a download lands before it replaces its target.
inline const Text kTemporaryFileName = u"tmp_file";

// The most a copy with administrator rights takes of each file that the user who asked
// for it hands over: what the file can need, so that nobody fills the administrators'
// disk in its name. The data version is one number. An ignore list is a line per
// extension the user chose to ignore. The site's catalogue is a few tens of KB (an
// extension per line, seven bytes on average); a MiB leaves room for thirty times the
// extensions the desktop knows today.
inline constexpr uint64_t kMaxDataVersionBytes = 32;
inline constexpr uint64_t kMaxIgnoreListBytes = 64 * 1024;
inline constexpr uint64_t kMaxCatalogueBytes = 1024 * 1024;

// The limit above for a data-folder file that is read in place, 0 for any other: a copy
// with administrator rights reads nothing else of the user's.
inline uint64_t MaxHandedOverBytes(const Text& fileName) {
  if (fileName == kDataVersionFileName) return kMaxDataVersionBytes;
  if (fileName == kIgnoreListFileName) return kMaxIgnoreListBytes;
  if (fileName == kCatalogueFileName) return kMaxCatalogueBytes;
  return 0;
}

}  // namespace orvanel
