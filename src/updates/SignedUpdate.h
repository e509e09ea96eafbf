// Updates of Orvanel itself. The user's process downloads the installer, the signed
// manifest and its signature; an elevated copy of Orvanel takes its own copies of them
// where only administrators can write, verifies those and starts exactly the installer
// it verified. The user's files are never started.
#pragma once

namespace orvanel {

enum class UpdateDownload {
  Ready,    // all three arrived and the manifest is one this program would take
  Failed,   // the installer, the manifest or its signature did not arrive whole
  Refused,  // no manifest signed with the update key came, or it names another version
};

// In the user's process: downloads the installer (with the progress window), the
// manifest and its signature into the data folder, and looks at the manifest (signed
// with the update key, a version above this one, not below the highest release already
// seen verified on this machine, and equal to the one the site offers),
// so that the administrator is not asked for an update that cannot be installed.
// When it is Refused or Failed, nothing of the download is left.
UpdateDownload DownloadUpdate();

// In the elevated copy: takes the three files from the caller, verifies the manifest's
// signature and versions, records its version as seen (no older release is taken from
// then on), checks the installer's size and SHA-256 against it, and starts that
// installer. False, with nothing started and nothing left, when any check fails.
bool StartVerifiedUpdate();

}  // namespace orvanel
