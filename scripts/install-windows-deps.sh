#!/usr/bin/env bash
# Installs the Debian packages of the Windows builds and their tests, only those missing:
# the MinGW-w64 cross compilers (Win32 threads flavour: its runtime calls nothing that
# Windows XP lacks, where the POSIX flavour's winpthreads needs Vista), Wine with its
# 64-bit loader, Xvfb for the dialogs, and the tools that read and make the resources
# (pefile, librsvg, ImageMagick), NSIS for the installers, osslsigncode to sign them and
# 7-Zip to read them back. dpkg-dev is what `apt-get source` needs.
#
# The 32-bit build runs under Debian's 32-bit Wine (wine32:i386), whose i386 code this
# kernel cannot run itself: the kernel hands it to qemu's user-mode emulator through
# binfmt_misc. Debian 12's own qemu (7.2) crashes on Wine, so qemu-user comes from
# bookworm-backports (10.x, statically linked). The registration does not survive a
# restart, so it is made again on every run of this script (`make test` runs it).
set -euo pipefail
here="$(dirname "$0")"
packages=(
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb x11-apps
  python3 python3-pefile librsvg2-bin imagemagick
  nsis osslsigncode p7zip-full
  dpkg-dev make
)
"$here/apt-install.sh" "${packages[@]}"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

backports=/etc/apt/sources.list.d/orvanel-bookworm-backports.sources
sources_changed=0
if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
  echo "Adding the i386 architecture to dpkg, for the 32-bit Wine that runs the shipping build's tests"
  "${as_root[@]}" dpkg --add-architecture i386
  sources_changed=1
fi
if [ ! -f "$backports" ]; then
  echo "Adding bookworm-backports to apt's sources ($backports), for qemu-user 10"
  printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${as_root[@]}" tee "$backports" >/dev/null
  sources_changed=1
fi
[ "$sources_changed" -eq 0 ] || "${as_root[@]}" apt-get update -qq

# wine32 makes /usr/bin/wine start the 32-bit loader first; the tests name their
# loaders (/usr/lib/wine/wine64, /usr/lib/wine/wine) and never use /usr/bin/wine.
"$here/apt-install.sh" wine32:i386

qemu_version="$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)"
if [ -z "$qemu_version" ] || dpkg --compare-versions "$qemu_version" lt 1:10; then
  echo "Installing: qemu-user from bookworm-backports"
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user
fi

# qemu-i386 for i386 ELF programs, opened once at registration (F), so that it is found
# whatever the program's own file system view.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
  echo "Registering /usr/bin/qemu-i386 with binfmt_misc for i386 programs (until the next restart)"
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::${magic}:${mask}:/usr/bin/qemu-i386:F" |
    "${as_root[@]}" tee "$binfmt/register" >/dev/null
fi
[ "$(head -n1 "$binfmt/qemu-i386")" = enabled ] || echo 1 | "${as_root[@]}" tee "$binfmt/qemu-i386" >/dev/null
