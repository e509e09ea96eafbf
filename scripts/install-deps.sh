#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only those missing.
# clang and its runtime (libFuzzer, the sanitizers) are both Debian's default version,
# so that they always match.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libglib2.0-dev python3 curl openssl sqlite3
  libgtk-3-dev xvfb xauth xdotool imagemagick x11-utils
  clang libclang-rt-dev
  pkexec polkitd dbus xdg-utils lintian
  shared-mime-info desktop-file-utils libglib2.0-bin
  osslsigncode
  nginx chromium libkainjow-mustache-dev media-types
)
exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
