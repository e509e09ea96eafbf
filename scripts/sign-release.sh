#!/usr/bin/env bash
# Writes what the download site serves for one release of Orvanel:
#   installer.exe, software_version.txt (the version offered),
#   update-manifest.txt (version, file, size, SHA-256 of the installer) and
#   update-manifest.txt.sig (RSA PKCS#1 v1.5 over SHA-256 of the manifest, with the
#   publisher's private update key).
# The programs install an update only when the manifest verifies with the key built
# into them, its version is above theirs and equal to software_version.txt, and the
# installer's size and SHA-256 match it.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: sign-release.sh <installer> <version major.minor> <private-key.pem> <out-dir>" >&2
  exit 2
fi
installer=$1 version=$2 key=$3 out=$4
[[ $version =~ ^(0|[1-9][0-9]{0,8})\.(0|[1-9][0-9]{0,8})$ ]] || {
  echo "sign-release.sh: the version must be major.minor, e.g. 0.3" >&2
  exit 2
}
[ -f "$installer" ] || { echo "sign-release.sh: no installer at $installer" >&2; exit 2; }
mkdir -p "$out"
cp "$installer" "$out/installer.exe"
size=$(stat -c %s "$out/installer.exe")
sha=$(sha256sum "$out/installer.exe" | cut -c1-64)
printf 'version=%s\nfile=installer.exe\nsize=%s\nsha256=%s\n' "$version" "$size" "$sha" \
  >"$out/update-manifest.txt"
openssl dgst -sha256 -sign "$key" -out "$out/update-manifest.txt.sig" "$out/update-manifest.txt"
printf '%s' "$version" >"$out/software_version.txt"
echo "release $version in $out"
