// The manifest of an update: which version the download site offers, in which file,
// and that file's length and SHA-256. The publisher signs the manifest, so a verified
// manifest ties the installer's bytes to one version: an older signed installer cannot
// be offered again as a newer one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "updates/VersionFormats.h"

namespace orvanel {

// Its lines, LF-terminated, in this order:
//   version=<major>.<minor>
//   file=installer.exe
//   size=<decimal bytes>
//   sha256=<64 lower-case hex digits>
struct UpdateManifest {
  SoftwareVersion version;
  std::string file;
  uint64_t size = 0;
  std::string sha256;  // the 32 bytes of the digest
};

// A manifest is a few short lines; anything longer is none.
inline constexpr size_t kMaxManifestBytes = 1024;
// An RSA signature of a key up to 16384 bits.
inline constexpr size_t kMaxManifestSignatureBytes = 2048;
// The largest installer an update may bring.
inline constexpr uint64_t kMaxInstallerBytes = uint64_t{1} << 30;

// The manifest that `text` holds exactly, or nothing: every line, key and value must be
// as above (digits only, no signs, blanks or leading zeros), the file "installer.exe",
// the size at most kMaxInstallerBytes.
std::optional<UpdateManifest> ParseUpdateManifest(const std::string& text);

}  // namespace orvanel
