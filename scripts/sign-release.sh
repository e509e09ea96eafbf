#!/usr/bin/env bash
# Writes what the download site serves for one release of Orvanel:
#   installer.exe, software_version.txt (the version offered),
#   update-manifest.txt (version, file, size, SHA-256 of the installer) and
#   update-manifest.txt.sig (RSA PKCS#1 v1.5 over SHA-256 of the manifest, with the
#   publisher's private update key).
# The programs install an update only when the manifest verifies with the key built
# into them, its version is above theirs and equal to software_version.txt, and the
# installer's size and SHA-256 match it.
# The four files are written into a temporary folder and moved into <out-dir> (made
# then, if it does not exist) only when all are written: a failed signing leaves nothing.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: sign-release.sh <installer> <version major.minor> <private-key.pem> <out-dir>" >&2
  exit 2
fi
installer=$1 version=$2 key=$3 out=${4%/}
fail() { echo "sign-release.sh: $*" >&2; exit 2; }
[[ $version =~ ^(0|[1-9][0-9]{0,8})\.(0|[1-9][0-9]{0,8})$ ]] ||
  fail "the version must be major.minor, e.g. 0.3"
[ -f "$installer" ] || fail "no installer at $installer"
[ -f "$key" ] && [ -r "$key" ] || fail "the private key cannot be read: '$key'"
/usr/bin/openssl pkey -in "$key" -noout -passin pass: 2>/dev/null ||
  fail "$key is not an unencrypted private key in PEM form"
if [ -e "$out" ] || [ -L "$out" ]; then
  [ -d "$out" ] && [ ! -L "$out" ] || fail "$out exists and is not a folder"
  work=$(mktemp -d "$out/.signing-XXXXXX")
else
  mkdir -p "$(dirname "$out")"
  work=$(mktemp -d "$(dirname "$out")/.signing-XXXXXX")
fi
trap 'rm -rf "$work"' EXIT
cp "$installer" "$work/installer.exe"
size=$(stat -c %s "$work/installer.exe")
sha=$(sha256sum "$work/installer.exe" | cut -c1-64)
printf 'version=%s\nfile=installer.exe\nsize=%s\nsha256=%s\n' "$version" "$size" "$sha" \
  >"$work/update-manifest.txt"
/usr/bin/openssl dgst -sha256 -sign "$key" -out "$work/update-manifest.txt.sig" \
  "$work/update-manifest.txt"
[ -s "$work/update-manifest.txt.sig" ] || fail "openssl wrote no signature"
printf '%s' "$version" >"$work/software_version.txt"
if [ -d "$out" ]; then
  for name in installer.exe update-manifest.txt update-manifest.txt.sig software_version.txt; do
    mv -f "$work/$name" "$out/$name"
  done
else
  chmod 755 "$work"
  mv "$work" "$out"
  trap - EXIT
fi
echo "release $version in $out"
