#!/usr/bin/env bash
# Writes the download site of a release into a folder that any static web server can
# serve: the shipping installer as installer.exe with its signed update manifest and
# software_version.txt (scripts/sign-release.sh), and the catalogue as extensions.txt
# with data_version.txt; then prints what goes where.
#   make-release.sh <release.txt of a Windows build> <private-key.pem> <catalogue>
#                   <data version> <out-dir>
# release.txt (written by installer/CMakeLists.txt) names the version, the installer and
# the publisher its programs carry: the sites and the update key built into them.
#
# Everything is checked before anything is written, and a refusal is one line on
# standard error: a build whose sites are placeholders (unless TEST_RELEASE=1), a key
# that is not the private half of the built-in update key, a catalogue that the
# program's own reader (orvanel-catalogue of the native build, or CATALOGUE_TOOL) does
# not take whole, a version or data version that does not rise above PREVIOUS_RELEASE's
# (the folder of the release before, when given), an installer without an intact
# Authenticode signature (unless ALLOW_UNSIGNED=1). The release is written into a
# temporary folder beside <out-dir> and moved into place only when it is complete.
set -euo pipefail
usage="usage: make-release.sh <release.txt> <private-key.pem> <catalogue> <data version> <out-dir>"
[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
release=$1 key=$2 catalogue=$3 data_version=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
test_release=${TEST_RELEASE:-0} allow_unsigned=${ALLOW_UNSIGNED:-0}
previous=${PREVIOUS_RELEASE:-}
catalogue_tool=${CATALOGUE_TOOL:-$here/../build/native/orvanel-catalogue}
# The project's own test key: its private half is public, so it signs test releases only.
test_key=$here/../publisher/test-update-key.pem
# The names a release folder holds; an existing <out-dir> of other files is not replaced.
release_files=$(printf '%s\n' data_version.txt extensions.txt installer.exe \
  software_version.txt update-manifest.txt update-manifest.txt.sig)

fail() { echo "make-release.sh: $*" >&2; exit 1; }
setting() { sed -n "s/^$1=//p" "$release" | head -n 1; }

[ -f "$release" ] || fail "no $release: build the Windows programs first (make win32)"
version=$(setting version) installer=$(setting installer)
download_site=$(setting download_site) info_site=$(setting info_site)
built_in_key=$(setting update_key)
[[ "$version" =~ ^(0|[1-9][0-9]{0,8})\.(0|[1-9][0-9]{0,8})$ ]] || fail "no version in $release"
[ -n "$download_site" ] && [ -n "$info_site" ] && [ -f "$built_in_key" ] ||
  fail "$release names no publisher: configure the Windows build again (make win32)"
[ -f "$installer" ] || fail "the installer $installer is missing: build it (make win32)"
[[ "$data_version" =~ ^[0-9]{1,9}$ ]] ||
  fail "the data version (DATA_VERSION) must be a whole number: '$data_version'"
[ -x /usr/bin/openssl ] || fail "the openssl tool is missing (scripts/install-deps.sh installs it)"
[ -x "$catalogue_tool" ] ||
  fail "the catalogue checker $catalogue_tool is missing: build the native programs (make)"

# The sites: a real publisher's, or a test release said to be one.
is_placeholder() {
  local host=${1#*://}
  host=${host%%/*}
  host=${host,,}
  if [[ "$host" =~ ^(.*[^:]):[0-9]+$ ]]; then host=${BASH_REMATCH[1]}; fi
  case "$host" in
    example | *.example | *.invalid | *.test | localhost | *.localhost | 127.* | \[::1\]) return 0 ;;
    example.com | *.example.com | example.net | *.example.net | example.org | *.example.org) return 0 ;;
  esac
  return 1
}
if [ "$test_release" != 1 ]; then
  for site in "$download_site" "$info_site"; do
    if is_placeholder "$site"; then
      fail "the build's site $site is a placeholder: build with your publisher file" \
        "(-DORVANEL_PUBLISHER=...), or give TEST_RELEASE=1 for a test release"
    fi
  done
fi

# The key: readable, private, and the pair of the key the programs check against.
[ -n "$key" ] || fail "no private key given (RELEASE_KEY)"
[ -f "$key" ] && [ -r "$key" ] || fail "the private key (RELEASE_KEY) cannot be read: '$key'"
if ! public_half=$(/usr/bin/openssl pkey -in "$key" -pubout -passin pass: 2>/dev/null); then
  if /usr/bin/openssl pkey -pubin -in "$key" -noout 2>/dev/null; then
    fail "$key is a public key: RELEASE_KEY is the private key that signs the release"
  fi
  fail "$key is not a private key in PEM form (or needs a passphrase): give RELEASE_KEY unencrypted"
fi
built_in=$(/usr/bin/openssl pkey -pubin -in "$built_in_key" -pubout 2>/dev/null) ||
  fail "the built-in update key $built_in_key cannot be read"
[ "$public_half" = "$built_in" ] ||
  fail "$key is not the private half of the update key built into the programs" \
    "($built_in_key): every installed copy would refuse this release"
if [ "$test_release" != 1 ] && [ "$built_in" = "$(/usr/bin/openssl pkey -pubin -in "$test_key" -pubout)" ]; then
  fail "the programs carry the project's test update key, whose private half is public:" \
    "give your publisher file a key of your own, or TEST_RELEASE=1 for a test release"
fi

# The catalogue: read whole by the program's own reader.
[ -n "$catalogue" ] || fail "no catalogue given (CATALOGUE)"
if ! checked=$("$catalogue_tool" check "$catalogue" 2>&1 >/dev/null); then
  fail "the catalogue is refused: ${checked#orvanel-catalogue: }"
fi

# The release before: the version must rise, the data version may not fall, and it must
# rise when the catalogue changed (installed copies fetch only a higher one).
was_version="" was_data=""
if [ -n "$previous" ]; then
  [ -r "$previous/software_version.txt" ] && [ -r "$previous/data_version.txt" ] ||
    fail "the previous release $previous has no software_version.txt and data_version.txt"
  was_version=$(cat "$previous/software_version.txt") was_data=$(cat "$previous/data_version.txt")
  [[ "$was_version" =~ ^([0-9]{1,9})\.([0-9]{1,9})$ ]] ||
    fail "the previous release's version is not major.minor: '$was_version'"
  was_major=$((10#${BASH_REMATCH[1]})) was_minor=$((10#${BASH_REMATCH[2]}))
  major=$((10#${version%.*})) minor=$((10#${version#*.}))
  if ((major < was_major || (major == was_major && minor <= was_minor))); then
    fail "version $version is not above $was_version, the previous release's:" \
      "installed copies would not take it as an update"
  fi
  [[ "$was_data" =~ ^[0-9]{1,9}$ ]] ||
    fail "the previous release's data version is not a whole number: '$was_data'"
  if ((10#$data_version < 10#$was_data)); then
    fail "data version $data_version is below $was_data, the previous release's"
  fi
  if ((10#$data_version == 10#$was_data)) && ! cmp -s "$catalogue" "$previous/extensions.txt"; then
    fail "the catalogue differs from the previous release's but the data version stays" \
      "$data_version: installed copies would not fetch it"
  fi
fi

# The installer: Authenticode-signed, and its signature matches its content.
[ -x /usr/bin/osslsigncode ] ||
  fail "osslsigncode is missing (scripts/install-deps.sh installs it)"
verdict=$(/usr/bin/osslsigncode verify -in "$installer" 2>&1 || true)
current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$verdict" | head -n 1)
calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$verdict" | head -n 1)
signed=no
if [ -n "$current" ] || grep -q '^Signature Index' <<<"$verdict"; then
  [ -n "$current" ] && [ "$current" = "$calculated" ] ||
    fail "the installer's Authenticode signature does not match its content: $installer"
  signed=yes
elif [ "$allow_unsigned" != 1 ]; then
  fail "the installer has no Authenticode signature: build with ORVANEL_SIGN_CERT and" \
    "ORVANEL_SIGN_KEY, or give ALLOW_UNSIGNED=1 to release it unsigned"
fi

# Where it goes: a new folder, or the folder of an earlier release, replaced whole.
out=${out%/}
[ -n "$out" ] || fail "no release folder given (RELEASE_DIR)"
if [ -e "$out" ] || [ -L "$out" ]; then
  [ -d "$out" ] && [ ! -L "$out" ] || fail "$out exists and is not a folder: give another RELEASE_DIR"
  for name in "$out"/* "$out"/.[!.]*; do
    [ -e "$name" ] || continue
    grep -qxF "$(basename "$name")" <<<"$release_files" ||
      fail "$out holds $(basename "$name"), so it is not a release folder: give another RELEASE_DIR"
  done
fi

# Checked: now written, whole or not at all.
parent=$(dirname "$out")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.release-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$here/sign-release.sh" "$installer" "$version" "$key" "$work/site" >/dev/null
cp "$catalogue" "$work/site/extensions.txt"
printf '%s' "$data_version" >"$work/site/data_version.txt"
/usr/bin/openssl dgst -sha256 -verify "$built_in_key" -signature "$work/site/update-manifest.txt.sig" \
  "$work/site/update-manifest.txt" >/dev/null ||
  fail "the manifest just signed does not verify with the built-in key"
chmod 755 "$work/site"
if [ -d "$out" ]; then mv "$out" "$work/replaced"; fi
if ! mv "$work/site" "$out"; then
  if [ -d "$work/replaced" ]; then mv "$work/replaced" "$out"; fi
  fail "cannot move the release into $out"
fi

if [ "$signed" = no ]; then
  echo "make-release.sh: WARNING: the installer is NOT Authenticode-signed (ALLOW_UNSIGNED=1):" \
    "Windows warns every user who starts it" >&2
fi
cat <<EOF
Release $version of Orvanel is in $out$([ "$test_release" = 1 ] && echo " (a TEST release: placeholder sites or the test key allowed)").
  program version: ${was_version:-(no previous release given)} -> $version
  data version:    ${was_data:-(no previous release given)} -> $data_version
  installer:       $([ "$signed" = yes ] && echo "Authenticode-signed" || echo "NOT signed")
Publish it on the download site, in this order (a program that sees a new version file
fetches the files it announces at once):
  1. $out/installer.exe -> $download_site/installer.exe
  2. $out/update-manifest.txt -> $download_site/update-manifest.txt
  3. $out/update-manifest.txt.sig -> $download_site/update-manifest.txt.sig
  4. $out/extensions.txt -> $download_site/extensions.txt
  5. $out/data_version.txt -> $download_site/data_version.txt
  6. $out/software_version.txt -> $download_site/software_version.txt
The info site ($info_site) takes nothing from this release.
EOF
