#!/usr/bin/env bash
# A guided tour of Orvanel's main job against the publisher's two sites, built from this
# machine's file types and served by nginx on loopback ports, and a temporary store:
# install, open a file (and see the release that the site offers), uninstall. Nothing
# is written outside the temporary folder.
# Usage: scripts/demo.sh [build folder]   (default build/native)
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/native}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  # Orvanel's install and uninstall are an administrator's: natively they run only as
  # effective user 0. The tour's store and data are still in its temporary folder.
  if command -v sudo >/dev/null; then
    echo "The demo runs Orvanel's install as an administrator: running it again with sudo -E"
    exec sudo -E "$self" "$bin"
  fi
  echo "The demo runs Orvanel's install as an administrator: run it as root (or install sudo)." >&2
  exit 1
fi

# The release the site offers: one minor version above the program's.
version=$(sed -n 's/^project(Orvanel VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
next_version="${version%.*}.$((${version#*.} + 1))"
server_user=${SUDO_USER:-nobody}
[ "$server_user" != root ] || server_user=nobody

tmp=$(mktemp -d /tmp/orvanel-demo-XXXXXX)
# The site's server runs as the user who started the demo (nobody when root did): it
# reads the sites in here.
chmod 755 "$tmp"
site_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
reg() { "$bin/orvanel-reg" "$@"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

step "Building the two sites from this machine's file types"
"$bin/orvanel-site" build --shared-mime-info /usr/share/mime/packages/freedesktop.org.xml \
  --mime-types /etc/mime.types --applications /usr/share/applications --out "$tmp/sites"
info_port=$(free_port) download_port=$(free_port)
info_site="http://127.0.0.1:$info_port" download_site="http://127.0.0.1:$download_port"

step "Making release $next_version with the project's test key (make-release.sh)"
# Orvanel installs only a release whose manifest is signed with its update key. The
# release's installer is a stand-in.
printf 'This stands in for the installer of Orvanel %s.\n' "$next_version" > "$tmp/installer.exe"
printf '%s\n' "version=$next_version" "installer=$tmp/installer.exe" \
  "download_site=$download_site" "info_site=$info_site" \
  "update_key=$PWD/publisher/test-update-key.pem" > "$tmp/release.txt"
TEST_RELEASE=1 ALLOW_UNSIGNED=1 CATALOGUE_TOOL="$bin/orvanel-catalogue" scripts/make-release.sh \
  "$tmp/release.txt" publisher/test-update-key.private.pem "$tmp/sites/download/extensions.txt" \
  "$(cat "$tmp/sites/download/data_version.txt")" "$tmp/release" 2>&1 | sed 's/^/  /'

step "Serving both sites with nginx on 127.0.0.1 as $server_user"
"$bin/orvanel-site" nginx --sites "$tmp/sites" --download-root "$tmp/release" \
  --server-folder "$tmp/server" --info-port "$info_port" --download-port "$download_port"
chown -R "$server_user:" "$tmp/server"
chmod -R a+rX "$tmp/sites" "$tmp/release"
setpriv --reuid="$server_user" --regid="$(id -g "$server_user")" --init-groups \
  /usr/sbin/nginx -p "$tmp/server" -c "$tmp/server/nginx.conf" -e "$tmp/server/logs/error.log" &
site_pid=$!
for _ in $(seq 100); do
  curl -sf -o /dev/null "$download_site/data_version.txt" && curl -sf -o /dev/null "$info_site/privacy" && break
  sleep 0.05
done
echo "info site: $info_site, download site: $download_site (catalogue of $(grep -vc '^extensions' "$tmp/release/extensions.txt") extensions, data version $(cat "$tmp/release/data_version.txt"), release $(cat "$tmp/release/software_version.txt"))"

export ORVANEL_REGISTRY="$tmp/registry.db" XDG_DATA_HOME="$tmp/data"
export ORVANEL_INFO_SITE="$info_site" ORVANEL_DOWNLOAD_SITE="$download_site"
# With a display Orvanel shows its real windows; in a plain terminal it asks here.
export ORVANEL_FRONTEND="${ORVANEL_FRONTEND:-}"
export ORVANEL_UPDATE_KEY="$PWD/publisher/test-update-key.pem"
# The desktop's data that the registration is projected onto: a folder of the tour's own
# first, read before the machine's (whose applications keep the types they open).
export XDG_DATA_DIRS="$tmp/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
export ORVANEL_DESKTOP_DATA="$XDG_DATA_DIRS"
# Pages the prompt opens are shown here instead of in a browser. Orvanel starts the
# browser detached, with its output going nowhere, so the stand-in writes a log
# that the tour prints once the prompt is over.
browser_log="$tmp/browser.log"
mkdir -p "$tmp/bin"
cat > "$tmp/bin/xdg-open" <<SHIM
#!/bin/sh
{ echo "[browser] opened \$1"
  curl -s --max-time 5 "\$1" | sed -n '/<body>/,/<\/body>/p' |
    sed 's/<[^>]*>//g; s/&#39;/'"'"'/g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' |
    sed 's/^[[:space:]]*//; /^\$/d; s/^/[browser]   /'
} > "$browser_log.part"
mv "$browser_log.part" "$browser_log"
SHIM
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"

step "Preparing a temporary store where .txt is already handled by another program"
reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null
reg query 'HKCR\.txt' /ve

step "orvanel -i: download the catalogue, save its data version, register, report the install"
"$bin/orvanel" -i
echo "exit code $?; data folder now holds: $(ls "$XDG_DATA_HOME/Orvanel" | tr '\n' ' ')"
echo "local data version: $(cat "$XDG_DATA_HOME/Orvanel/data_version.txt")"

step "What the store holds now"
export_file="$tmp/after-install.reg"
reg export HKCR "$export_file"
handled=$(grep -A1 '^\[HKEY_CLASSES_ROOT\\\.[^\\]*\]$' "$export_file" | grep -c '^@="Orvanel"' || true)
echo "extensions that now open with Orvanel: $handled"
echo "--- the class and the all-files verb:"
reg export 'HKCR\Orvanel' | tail -n +3
reg export 'HKCR\*' | tail -n +3
echo "--- .exe is never taken over, .txt keeps its handler, .xyz is Orvanel's:"
if reg query 'HKCR\.exe' >/dev/null 2>&1; then
  reg export 'HKCR\.exe' | tail -n +3
else
  echo "(no key HKEY_CLASSES_ROOT\.exe: Orvanel wrote none)"
fi
reg export 'HKCR\.txt' | tail -n +3
reg export 'HKCR\.xyz' | tail -n +3

step "What the desktop reads now (in $tmp/share)"
desktop_file="$tmp/share/applications/org.orvanel.Orvanel.desktop"
sed -n '/^Exec=/p; /^NoDisplay=/p' "$desktop_file"
echo "types declared: $(sed -n 's/^MimeType=//p' "$desktop_file" | tr ';' '\n' | grep -c . || true)"
echo "sample" > "$tmp/report.xyz"
xyz_type=$(gio info -a standard::content-type "$tmp/report.xyz" | sed -n 's/.*content-type: //p')
echo "report.xyz is $xyz_type; its default application: $(xdg-mime query default "$xyz_type")"

step "Opening report.xyz: the prompt, then the offer of release $next_version (its windows, or here: answer them; at the end of input they close)"
# Installing the update needs a user's process and polkit's daemon (see the README's
# Elevation): the tour, run as root with neither, shows the offer and the release.
"$bin/orvanel" "$tmp/report.xyz"
echo "exit code $?"
# The browser stand-in runs detached: give it a moment to fetch the page.
for _ in $(seq 100); do [ -e "$browser_log" ] && break; sleep 0.05; done
if [ -e "$browser_log" ]; then cat "$browser_log"; else echo "(no page was opened)"; fi

step "The release the download site offers, fetched and checked as Orvanel checks it"
mkdir "$tmp/fetched"
for name in software_version.txt update-manifest.txt update-manifest.txt.sig installer.exe; do
  curl -sf -o "$tmp/fetched/$name" "$download_site/$name"
done
sed 's/^/  /' "$tmp/fetched/update-manifest.txt"
if openssl dgst -sha256 -verify publisher/test-update-key.pem \
     -signature "$tmp/fetched/update-manifest.txt.sig" "$tmp/fetched/update-manifest.txt" >/dev/null &&
   grep -qi "$(sha256sum < "$tmp/fetched/installer.exe" | cut -d' ' -f1)" "$tmp/fetched/update-manifest.txt"; then
  echo "release $(cat "$tmp/fetched/software_version.txt"): manifest signed with the test key, installer as the manifest says"
else
  echo "release $(cat "$tmp/fetched/software_version.txt"): the manifest or the installer does not verify"
fi

step "orvanel -r: remove the registration, report the uninstall"
"$bin/orvanel" -r
echo "exit code $?"
echo "--- what remains of .xyz (an emptied default, an empty OpenWithProgids key):"
reg export 'HKCR\.xyz' | tail -n +3
if reg query 'HKCR\Orvanel' >/dev/null 2>&1; then
  echo "--- the Orvanel class key is still there"
else
  echo "--- the Orvanel class key is gone"
fi

step "Analytics requests the info site received, as the publisher's report counts them"
# The endpoint writes each request to a log of its own (publisher/nginx/), which the
# report command reads.
analytics_log="$tmp/server/logs/analytics.log"
"$bin/orvanel-report" "$analytics_log"
installs=$(grep -c '&install=true' "$analytics_log" || true)
uninstalls=$(grep -c '&uninstall=true' "$analytics_log" || true)

step "Summary"
echo "install: $handled extensions handled; prompt for report.xyz done; uninstall done"
echo "analytics: $installs install report(s), $uninstalls uninstall report(s)"
echo "stopping nginx and removing $tmp"
[ "$handled" -gt 0 ] && [ "$installs" -eq 1 ] && [ "$uninstalls" -eq 1 ]
