#!/usr/bin/env bash
# Generates the catalogue that the installers carry, publisher/catalogue/extensions.txt
# and data_version.txt, again from this machine's shared-mime-info and /etc/mime.types
# with the native build's site generator. The data version rises only when the catalogue
# changed. Review the difference and commit it.
# Usage: scripts/refresh-catalogue.sh [build folder]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
tool=$build/orvanel-site
target=publisher/catalogue
[ -x "$tool" ] || { echo "refresh-catalogue.sh: $tool is missing: build the native programs (make)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" build --shared-mime-info /usr/share/mime/packages/freedesktop.org.xml \
  --mime-types /etc/mime.types --applications /usr/share/applications \
  --out "$work/sites" --previous "$target" >/dev/null
for name in extensions.txt data_version.txt; do
  cp "$work/sites/download/$name" "$target/.$name.new"
  mv "$target/.$name.new" "$target/$name"
done
echo "$target: $(($(wc -l < "$target/extensions.txt") - 1)) extensions, data version $(cat "$target/data_version.txt")"
