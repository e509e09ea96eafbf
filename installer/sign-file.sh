#!/usr/bin/env bash
# Signs a Windows program (Authenticode, SHA-256) with a code-signing certificate and
# its key, both PEM: into <out> when given, else in place. Run by makensis for the
# programs it packs, the uninstaller and the installer.
set -euo pipefail
[ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: sign-file.sh <cert.pem> <key.pem> <in> [<out>]" >&2; exit 2; }
cert=$1 key=$2 in=$3 out=${4:-$3}
signed=$(mktemp "$out.signing.XXXXXX")
trap 'rm -f "$signed"' EXIT
# osslsigncode writes a new file; it refuses an existing one.
rm -f "$signed"
osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "Orvanel" -in "$in" -out "$signed" >/dev/null
mv -f "$signed" "$out"
trap - EXIT
