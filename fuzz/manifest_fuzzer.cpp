// An update manifest arrives from the download site: any bytes at all. What is taken
// must be exactly what a well-formed manifest says, written back the same way.
#include <cstdio>

#include "FuzzInput.h"
#include "updates/UpdateManifest.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Bytes(data, size);
  const auto manifest = ParseUpdateManifest(text);
  if (!manifest) return 0;
  FUZZ_CHECK(manifest->size <= kMaxInstallerBytes && manifest->sha256.size() == 32);
  std::string hex;
  for (unsigned char byte : manifest->sha256) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  const std::string again = "version=" + std::to_string(manifest->version.major) + "." +
                            std::to_string(manifest->version.minor) + "\nfile=" + manifest->file +
                            "\nsize=" + std::to_string(manifest->size) + "\nsha256=" + hex + "\n";
  FUZZ_CHECK(again == text);
  return 0;
}
