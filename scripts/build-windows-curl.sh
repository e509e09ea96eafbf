#!/usr/bin/env bash
# Builds libcurl for MinGW-w64 targets (i686-w64-mingw32, x86_64-w64-mingw32, one or
# both; two are built side by side): HTTP and HTTPS only, TLS through Windows' own
# Schannel, static, for Windows XP and later, from Debian's own curl source package, into
# ${XDG_CACHE_HOME:-$HOME/.cache}/orvanel/curl-<triplet>-schannel-xp (the folder name
# cmake/toolchains/mingw-common.cmake looks in). Debian ships no libcurl for MinGW; an
# existing build in the cache is reused as it is.
#
# Two checkouts may build at once: each target builds under a lock of its own, into a
# temporary prefix that is renamed into place only when it is complete, so that a
# folder of the final name is always a whole build.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: build-windows-curl.sh <i686-w64-mingw32|x86_64-w64-mingw32>..." >&2; exit 2; }
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanel
prefix_of() { echo "$cache/curl-$1-schannel-xp"; }
needed=()
for triplet in "$@"; do
  case "$triplet" in
    i686-w64-mingw32 | x86_64-w64-mingw32) ;;
    *) echo "build-windows-curl.sh: unknown target $triplet" >&2; exit 2 ;;
  esac
  [ -d "$(prefix_of "$triplet")" ] || needed+=("$triplet")
done
[ ${#needed[@]} -eq 0 ] && exit 0
mkdir -p "$cache"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# A deb-src entry beside each deb entry of this machine's Debian sources, in the
# deb822 form (debian.sources) or the one-line form (sources.list), whichever it uses.
# grep reads it all: an early exit would fail the pipe (pipefail) and look like no source.
if ! apt-cache showsrc curl 2>/dev/null | grep '^Package: curl' >/dev/null; then
  echo "Adding deb-src entries to apt's sources (a copy of the deb entries), for curl's source package"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/orvanel-debian-src.sources >/dev/null
  elif grep -q '^deb ' /etc/apt/sources.list 2>/dev/null; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/orvanel-debian-src.list >/dev/null
  else
    echo "build-windows-curl.sh: no Debian sources in /etc/apt to add deb-src entries for" >&2
    exit 1
  fi
  "${sudo_cmd[@]}" apt-get update -qq
fi

# apt downloads as its own unprivileged user (_apt), which cannot enter root's home: the
# source goes to a folder of that user's, else apt downloads as root and warns. One
# download serves every target.
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-curl-source.XXXXXX")
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work"; fi
trap 'rm -rf "$work"' EXIT
# apt checks the files against the signed source index; the .dsc's own signature would
# need a Debian keyring, hence --no-check.
(cd "$work" && apt-get source -qq --download-only curl >/dev/null)

# One target, under its lock; its output is kept in its own logs, shown on failure.
build_one() {
  local triplet=$1 prefix source build
  prefix=$(prefix_of "$triplet")
  exec 9>"$cache/curl-$triplet.lock"
  if ! flock -n 9; then
    echo "libcurl for $triplet is being built by another run; waiting for it"
    flock 9
  fi
  # The other run may have finished it meanwhile.
  [ -d "$prefix" ] && return 0
  # Not local: the clean-up at the subshell's exit reads it.
  staging=$prefix.partial-$BASHPID
  source=$work/src-$triplet build=$work/build-$triplet
  trap 'rm -rf "$staging"' EXIT
  echo "Building libcurl for $triplet from Debian's curl source (once, about 2 minutes)"
  (cd "$work" && dpkg-source -x --no-check ./curl_*.dsc "$source" >/dev/null)

  # HTTP and HTTPS through the easy interface are all the program uses. Schannel checks
  # certificates against the system's store; no CA bundle of the build machine is built
  # in (Windows would not have it). _WIN32_WINNT=0x0501 (CURL_TARGET_WINDOWS_VERSION)
  # keeps out what Windows XP lacks: libcurl then takes CryptoAPI for random numbers,
  # GetTickCount, critical sections and its own inet_pton/inet_ntop. Compiled with the
  # Win32 threads flavour, as the programs are.
  cmake -S "$source" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER="$triplet-gcc-win32" -DCMAKE_RC_COMPILER="$triplet-windres" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$staging" \
    -DCURL_TARGET_WINDOWS_VERSION=0x0501 \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_WINDOWS_SSPI=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_COOKIES=ON \
    -DENABLE_MANUAL=OFF -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON -DCURL_DISABLE_NTLM=ON \
    -DENABLE_THREADED_RESOLVER=ON >"$work/configure-$triplet.log" 2>&1 || {
    echo "Configuring libcurl for $triplet failed:" >&2
    tail -40 "$work/configure-$triplet.log" >&2
    return 1
  }
  cmake --build "$build" -j "${JOBS:-2}" >"$work/build-$triplet.log" 2>&1 || {
    echo "Building libcurl for $triplet failed:" >&2
    tail -40 "$work/build-$triplet.log" >&2
    return 1
  }
  cmake --install "$build" >/dev/null
  # CMake's package files name the prefix they were installed to.
  grep -rlIF "$staging" "$staging" | xargs -r sed -i "s|$staging|$prefix|g"
  mv -T "$staging" "$prefix"
  echo "libcurl for $triplet in $prefix"
}

# The targets side by side (configuring libcurl is mostly one core's work), each in a
# subshell of its own (its lock, its clean-up); every failure is named.
builds=()
for triplet in "${needed[@]}"; do
  (set -e; build_one "$triplet") &
  builds+=("$!:$triplet")
done
failed=()
for entry in "${builds[@]}"; do
  wait "${entry%%:*}" || failed+=("${entry#*:}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "build-windows-curl.sh: libcurl was not built for ${failed[*]}" >&2
  exit 1
fi
