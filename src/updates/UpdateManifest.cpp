/*
 * Parses the four-line update manifest strictly. Each field is taken from its own line in a fixed
 * order, and then the version, digest and size are checked and converted. Any deviation yields
 * nothing, never a partial manifest. The number helpers share one rule, decimal digits with no
 * sign and no leading zero, and a digit limit keeps each value within its type.
 */
#include "updates/UpdateManifest.h"

#include "common/DataFiles.h"

namespace orvanel {
namespace {

constexpr size_t kMaxNumberDigits = 9;  // fits a signed 32-bit number

bool IsDigits(const std::string& text, size_t maxDigits) {
  // A lone "0" passes while "01" and "" do not; nine digits stay below 2^31, so the later stol
  // cannot overflow int32_t.
  if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<SoftwareVersion> ParseVersion(const std::string& text) {
  // Only the first dot splits, so "1.2.3" leaves "2.3" as the minor part, and IsDigits refuses it
  // for its dot.
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string major = text.substr(0, dot);
  const std::string minor = text.substr(dot + 1);
  if (!IsDigits(major, kMaxNumberDigits) || !IsDigits(minor, kMaxNumberDigits)) return std::nullopt;
  return SoftwareVersion{static_cast<int32_t>(std::stol(major)),
                         static_cast<int32_t>(std::stol(minor))};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Upper-case hex digits give -1, so only lower-case digests are accepted.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> ParseSha256(const std::string& hex) {
  if (hex.size() != 64) return std::nullopt;
  std::string bytes;
  // Each pair of hex digits makes one byte, high digit first: "a3" gives 10 << 4 | 3 = 163, so 64
  // digits give 32 bytes.
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

// The value of the line "key=value" at `at`, moving `at` past its line feed.
std::optional<std::string> Field(const std::string& text, size_t& at, const std::string& key) {
  const size_t end = text.find('\n', at);
  // A line without its line feed is no field, so the last line must end in one too.
  if (end == std::string::npos) return std::nullopt;
  const std::string line = text.substr(at, end - at);
  at = end + 1;
  // Comparing the key together with its "=" keeps a longer key such as "sizes=" from matching
  // "size".
  if (line.compare(0, key.size() + 1, key + "=") != 0) return std::nullopt;
  return line.substr(key.size() + 1);
}

}  // namespace

std::optional<UpdateManifest> ParseUpdateManifest(const std::string& text) {
  if (text.size() > kMaxManifestBytes) return std::nullopt;
  size_t at = 0;
  const auto version = Field(text, at, "version");
  const auto file = Field(text, at, "file");
  const auto size = Field(text, at, "size");
  const auto sha256 = Field(text, at, "sha256");
  // at must land exactly on the end, so an extra line or trailing bytes after the sha256 line
  // refuse the manifest.
  if (!version || !file || !size || !sha256 || at != text.size()) return std::nullopt;

  UpdateManifest manifest;
  const auto parsedVersion = ParseVersion(*version);
  const auto digest = ParseSha256(*sha256);
  // Ten digits reach at most 9999999999, which fits uint64_t for stoull; the installer bound is
  // applied after conversion.
  if (!parsedVersion || !digest || *file != WideToUtf8(kInstallerFileName) || !IsDigits(*size, 10))
    return std::nullopt;
  manifest.version = *parsedVersion;
  manifest.file = *file;
  manifest.size = std::stoull(*size);
  manifest.sha256 = *digest;
  if (manifest.size > kMaxInstallerBytes) return std::nullopt;
  return manifest;
}

}  // namespace orvanel
