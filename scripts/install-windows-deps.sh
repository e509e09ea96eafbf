#!/usr/bin/env bash
# Installs the Debian packages of the Windows builds and their tests, only those missing:
# the MinGW-w64 cross compilers (Win32 threads flavour: its runtime calls nothing that
# Windows XP lacks, where the POSIX flavour's winpthreads needs Vista), Wine with its
# 64-bit loader, Xvfb for the dialogs, and the tools that read and make the resources
# (pefile, librsvg, ImageMagick), NSIS for the installers, osslsigncode to sign them and
# 7-Zip to read them back. dpkg-dev is what `apt-get source` needs.
set -euo pipefail
packages=(
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb x11-apps
  python3 python3-pefile librsvg2-bin imagemagick
  nsis osslsigncode p7zip-full
  dpkg-dev make
)
exec "$(dirname "$0")/apt-install.sh" "${packages[@]}"
