#!/usr/bin/env bash
# Checks the package that `make deb` built with Debian's lintian: any error or warning
# fails the build. The tags that stay, each explained, are in packaging/debian/lintian-overrides
# (installed with the package, where lintian reads them).
set -euo pipefail
folder=${1:?build folder}
shopt -s nullglob
packages=("$folder"/orvanel_*_amd64.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "lintian-deb.sh: expected one orvanel_<version>_amd64.deb in $folder" >&2
  exit 1
fi
command -v lintian >/dev/null || { echo "lintian-deb.sh: lintian is missing (scripts/install-deps.sh)" >&2; exit 1; }
lintian --fail-on error,warning "${packages[0]}"
echo "${packages[0]}"
