#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet, with
# apt-get (through sudo when not root). Installs nothing when all are there.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
# Packages of another architecture (wine32:i386) may need newer versions of installed
# ones, which apt then upgrades: they are named before it does.
upgrades=$(apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null |
  sed -n 's/^Inst \([^ ]*\) \[\([^]]*\)\].*/\1 (from \2)/p' | tr '\n' ' ')
[ -z "$upgrades" ] || echo "This upgrades installed packages too: $upgrades"
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
