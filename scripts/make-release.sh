#!/usr/bin/env bash
# Writes the download site of a release into a folder that any static web server can
# serve: the shipping installer as installer.exe with its signed update manifest and
# software_version.txt (scripts/sign-release.sh), and the catalogue as extensions.txt
# with data_version.txt.
#   make-release.sh <release.txt of a Windows build> <private-key.pem> <catalogue>
#                   <data version> <out-dir>
# release.txt (written by installer/CMakeLists.txt) names the version and the installer.
set -euo pipefail
usage="usage: make-release.sh <release.txt> <private-key.pem> <catalogue> <data version> <out-dir>"
[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
release=$1 key=$2 catalogue=$3 data_version=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "make-release.sh: $*" >&2; exit 1; }
[ -f "$release" ] || fail "no $release: build the Windows programs first"
[ -n "$key" ] && [ -f "$key" ] || fail "the release's private key (RELEASE_KEY) is missing: '$key'"
[ -n "$catalogue" ] && [ -f "$catalogue" ] || fail "the catalogue (CATALOGUE) is missing: '$catalogue'"
[[ "$data_version" =~ ^[0-9]{1,9}$ ]] || fail "the data version (DATA_VERSION) must be a whole number: '$data_version'"
[ -x "$here/sign-release.sh" ] || fail "scripts/sign-release.sh is missing"

version=$(sed -n 's/^version=//p' "$release")
installer=$(sed -n 's/^installer=//p' "$release")
[[ "$version" =~ ^[0-9]+\.[0-9]+$ ]] || fail "no version in $release"
[ -f "$installer" ] || fail "the installer $installer is missing"

mkdir -p "$out"
"$here/sign-release.sh" "$installer" "$version" "$key" "$out"
cp "$catalogue" "$out/extensions.txt"
printf '%s' "$data_version" >"$out/data_version.txt"
echo "Release $version in $out: $(cd "$out" && echo *)"
