/*
 * Asks the download site for its catalogue and software versions and compares them with the local
 * ones. CatalogueUpdateAvailable keeps the site's data version in a process-wide static, and
 * SaveDataVersion writes that value to the data folder. SaveDataVersion must therefore follow a
 * CatalogueUpdateAvailable that got an answer; before one, the stored value is 0.
 */
#include "updates/VersionChecks.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/DataFiles.h"
#include "common/ProgramInfo.h"
#include "platform/Settings.h"
#include "online/HttpTransfer.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "updates/VersionFormats.h"

namespace orvanel {
namespace {

int32_t& RememberedRemoteDataVersion() {
  static int32_t version = 0;
  return version;
}

Text LocalDataVersionPath() { return StoredDataFolderPath() + kDataVersionFileName; }

}  // namespace

bool CatalogueUpdateAvailable() {
  // No answer says nothing about the site's catalogue: nothing newer, nothing remembered.
  const std::optional<std::string> answer = HttpGetText(DownloadSiteBase() + u"/data_version.txt");
  if (!answer) return false;
  const int32_t remote = ParseDataVersion(*answer);
  RememberedRemoteDataVersion() = remote;
  return ReadLocalDataVersion(LocalDataVersionPath()) < remote;
}

bool SoftwareUpdateAvailable() {
  const std::optional<std::string> answer =
      HttpGetText(DownloadSiteBase() + u"/software_version.txt");
  if (!answer) return false;
  const SoftwareVersion site = ParseSoftwareVersion(*answer);
  // Major is compared first and minor only when the majors are equal: a site at 2.0 is newer than
  // 1.9, but 1.9 is not newer than 2.0.
  return site.major > kVersionMajor ||
         (site.major == kVersionMajor && site.minor > kVersionMinor);
}

bool SaveDataVersion() {
  const Text path = LocalDataVersionPath();
  std::FILE* file = platform::OpenFile(path, "wb");
  if (!file) return false;
  // The file gets bare decimal digits with no line ending.
  const std::string digits = std::to_string(RememberedRemoteDataVersion());
  const bool written = std::fwrite(digits.data(), 1, digits.size(), file) == digits.size();
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  // A file that was not both written and closed in full is removed, so no partial version stays
  // behind.
  platform::RemoveFile(path);
  return false;
}

}  // namespace orvanel
