#include "updates/SignedUpdate.h"

#include <cstdio>
#include <optional>
#include <string>

#include "common/DataFiles.h"
#include "common/ProgramInfo.h"
#include "online/HttpTransfer.h"
#include "platform/DataFolder.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/ProtectedCopy.h"
#include "platform/ReleaseFloor.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "updates/DownloadDialog.h"
#include "updates/UpdateKey.h"
#include "updates/SmallFile.h"
#include "updates/UpdateManifest.h"

namespace orvanel {
namespace {

void Refuse(const std::string& reason) {
  platform::Diagnose("the update is refused: " + reason);
}

bool IsNewerThanThisProgram(const SoftwareVersion& version) {
  return version.major > kVersionMajor ||
         (version.major == kVersionMajor && version.minor > kVersionMinor);
}

// Below the highest release that a copy with administrator rights has seen verified:
// an older signed release offered again (by the site, or by whoever stands between),
// which would take the machine back to it.
bool IsRollback(const SoftwareVersion& version) {
  const auto highest = platform::HighestSeenRelease();
  return highest && (version.major < highest->major ||
                     (version.major == highest->major && version.minor < highest->minor));
}

// The manifest at `manifestPath` when `signaturePath` holds the update key's signature
// of it and its version is one to install now: above this program's (no downgrade, no
// replay of an older release) and the one the site offers today.
std::optional<UpdateManifest> VerifiedManifest(const Text& manifestPath, const Text& signaturePath) {
  const std::optional<std::string> key = UpdateKeyPem();
  const std::optional<std::string> signature =
      ReadSmallFile(signaturePath, kMaxManifestSignatureBytes);
  if (!key || !signature) {
    Refuse("no update key or no signature");
    return std::nullopt;
  }
  if (!platform::VerifyFileSignature(manifestPath, *signature, *key)) {
    Refuse("the manifest does not match its signature");
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadSmallFile(manifestPath, kMaxManifestBytes);
  const std::optional<UpdateManifest> manifest =
      text ? ParseUpdateManifest(*text) : std::nullopt;
  if (!manifest) {
    Refuse("the manifest is malformed");
    return std::nullopt;
  }
  if (!IsNewerThanThisProgram(manifest->version)) {
    Refuse("the manifest's version is not above this program's");
    return std::nullopt;
  }
  if (IsRollback(manifest->version)) {
    Refuse("the manifest's version is below a release already installed here");
    return std::nullopt;
  }
  const std::optional<std::string> offered =
      HttpGetText(DownloadSiteBase() + u"/software_version.txt");
  const SoftwareVersion site = offered ? ParseSoftwareVersion(*offered) : SoftwareVersion{};
  if (!offered || site.major != manifest->version.major ||
      site.minor != manifest->version.minor) {
    Refuse("the manifest's version is not the one the site offers");
    return std::nullopt;
  }
  return manifest;
}

void RemoveDownloadedUpdate() {
  for (const Text* name : {&kInstallerFileName, &kManifestFileName, &kManifestSignatureFileName})
    platform::RemoveFile(StoredDataFolderPath() + *name);
}

// A small file of the site, as it came, saved whole into the data folder; one over
// `maxBytes` is none that this program's publisher signed.
bool SaveSiteFile(const std::string& body, const Text& fileName, size_t maxBytes) {
  if (body.size() > maxBytes) return false;
  std::FILE* file = platform::OpenFile(StoredDataFolderPath() + fileName, "wb");
  if (!file) return false;
  const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

UpdateDownload DownloadUpdate() {
  // A failed download leaves the data folder as it was.
  if (!RunDownloadDialog(DownloadSiteBase() + u"/installer.exe", kInstallerFileName))
    return UpdateDownload::Failed;
  const std::optional<std::string> manifest =
      HttpGetText(DownloadSiteBase() + u"/update-manifest.txt");
  const std::optional<std::string> signature =
      HttpGetText(DownloadSiteBase() + u"/update-manifest.txt.sig");
  if (!manifest || !signature) {
    RemoveDownloadedUpdate();
    return UpdateDownload::Failed;
  }
  // An installer without its signed manifest is one that cannot be verified.
  const bool signedManifest =
      SaveSiteFile(*manifest, kManifestFileName, kMaxManifestBytes) &&
      SaveSiteFile(*signature, kManifestSignatureFileName, kMaxManifestSignatureBytes) &&
      VerifiedManifest(StoredDataFolderPath() + kManifestFileName,
                       StoredDataFolderPath() + kManifestSignatureFileName);
  if (signedManifest) return UpdateDownload::Ready;
  RemoveDownloadedUpdate();
  return UpdateDownload::Refused;
}

bool StartVerifiedUpdate() {
  // The small files first: the installer is taken only as long as the manifest says.
  const auto manifestCopy = platform::TakeFromCaller(kManifestFileName, kMaxManifestBytes);
  const auto signatureCopy =
      platform::TakeFromCaller(kManifestSignatureFileName, kMaxManifestSignatureBytes);
  if (!manifestCopy || !signatureCopy) {
    Refuse("the manifest or its signature could not be taken");
    return false;
  }
  const std::optional<UpdateManifest> manifest =
      VerifiedManifest(manifestCopy->path, signatureCopy->path);
  if (!manifest) return false;
  // From now on no release below this one is taken again.
  if (!platform::RecordSeenRelease({manifest->version.major, manifest->version.minor}))
    platform::Diagnose("the update's version could not be recorded");
  const auto installer = platform::TakeFromCaller(kInstallerFileName, manifest->size);
  if (!installer || installer->size != manifest->size || installer->sha256 != manifest->sha256) {
    Refuse("the installer is not the one the manifest names");
    if (installer) platform::RemoveFile(installer->path);
    return false;
  }
  if (platform::StartProtected(installer->path)) return true;
  Refuse("the installer could not be started");
  return false;
}

}  // namespace orvanel
