#!/usr/bin/env bash
# The Debian package on this machine's own Debian 12, seen through a copy-on-write overlay
# in a mount namespace of the test's own, so that the machine itself never changes: apt
# installs it, a system D-Bus and Debian's polkitd run in it, and a user's runs go through
# the real /usr/bin/pkexec:
#   the files where the package puts them, the action that pkaction finds;
#   with a rule granting org.orvanel.register to the user: -i, -t=off, -t=on and a signed
#   update; with a rule that answers "no": the message, a non-zero exit, nothing changed;
#   apt remove takes the registration back (prerm) and leaves nothing of Orvanel outside
#   /etc/orvanel and the user's own data folder; purge leaves nothing.
# Usage: check-package.sh <orvanel_<version>_amd64.deb> <source folder>
set -uo pipefail
deb=${1:?package} source=${2:?source folder}

if [ "$(id -u)" != 0 ]; then
  echo "check-package.sh: needs root (a mount namespace, apt in an overlay of the machine)" >&2
  exit 1
fi
if [ ! -f "$deb" ]; then
  echo "check-package.sh: no package at $deb: build it with 'make deb'" >&2
  exit 1
fi
for tool in unshare chroot setpriv python3 openssl; do
  command -v "$tool" >/dev/null || { echo "check-package.sh: $tool is missing" >&2; exit 1; }
done
for file in /usr/bin/pkexec /usr/lib/polkit-1/polkitd /usr/bin/dbus-daemon /usr/bin/pkaction; do
  [ -x "$file" ] || { echo "check-package.sh: $file is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ -z "${ORVANEL_PACKAGE_TEST_NAMESPACE:-}" ]; then
  ORVANEL_PACKAGE_TEST_NAMESPACE=1 exec unshare --mount "$0" "$@"
fi

mount --make-rprivate /
top=$(mktemp -d /tmp/orvanel-package.XXXXXX)
root=$top/root
server_pid= dbus_pid= polkit_pid=
cleanup() {
  for pid in $server_pid $polkit_pid $dbus_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  umount -R -l "$top" 2>/dev/null
  rmdir "$top"
}
trap cleanup EXIT
mount -t tmpfs tmpfs "$top" && mkdir "$top"/{upper,work,root,host} &&
  mount -t overlay overlay -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$root" &&
  mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
  mount -t tmpfs tmpfs "$root/run" && mount -t tmpfs tmpfs "$root/tmp" &&
  mount -t tmpfs tmpfs "$root/work" || { echo "check-package.sh: cannot set up the overlay" >&2; exit 1; }

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
in_root() { chroot "$root" "$@"; }
user=orvtest
# A run of orvanel as the user, from a clean environment and no display (the terminal
# frontend); its standard error in $top/err, its exit code returned.
as_user() {
  local input=$1
  shift
  printf '%s' "$input" | chroot "$root" setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME=/home/$user PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/orvanel "$@" 2>"$top/err" >/dev/null
}
registered_xyz() { in_root /usr/bin/orvanel-reg query 'HKCR\.xyz' /ve 2>/dev/null | grep -q Orvanel; }
start_polkit() {
  chroot "$root" /usr/lib/polkit-1/polkitd --no-debug >"$top/polkitd.log" 2>&1 &
  polkit_pid=$!
  # Ours must own the name before anything asks polkit: a request would have D-Bus start
  # one of its own.
  for _ in $(seq 100); do
    in_root dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null |
      grep -q 'boolean true' && kill -0 "$polkit_pid" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "check-package.sh: polkitd did not start: $(cat "$top/polkitd.log")" >&2
  exit 1
}
# The administrator's rule for our action: "yes" or "no" to the test user.
rule() {
  local result=$1
  mkdir -p "$root/etc/polkit-1/rules.d"
  cat >"$root/etc/polkit-1/rules.d/60-orvanel-test.rules" <<EOF
polkit.addRule(function(action, subject) {
  if (action.id == "org.orvanel.register" && subject.user == "$user") return polkit.Result.$result;
});
EOF
  # polkitd reads the rules when it starts.
  if [ -n "$polkit_pid" ]; then kill "$polkit_pid"; wait "$polkit_pid" 2>/dev/null; fi
  start_polkit
}

# --- Install ---------------------------------------------------------------------------
cp "$deb" "$root/tmp/orvanel.deb"
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y \
  /tmp/orvanel.deb >"$top/apt.log" 2>&1; then
  cat "$top/apt.log" >&2
  echo "check-package.sh: apt could not install the package" >&2
  exit 1
fi
for program in orvanel orvanel-reg duvessa_printer; do
  [ "$(stat -c '%U %a' "$root/usr/bin/$program" 2>&1)" = "root 755" ] || fail "/usr/bin/$program"
done
grep -q '<annotate key="org.freedesktop.policykit.exec.path">/usr/bin/orvanel</annotate>' \
  "$root/usr/share/polkit-1/actions/org.orvanel.policy" || fail "the action names /usr/bin/orvanel"
[ "$(stat -c '%U %G %a' "$root/etc/orvanel")" = "root root 755" ] || fail "/etc/orvanel is root's"
[ "$(stat -c '%U %G %a' "$root/var/lib/orvanel")" = "root root 755" ] || fail "/var/lib/orvanel"
in_root dpkg-query -W -f='${Conffiles}\n' orvanel | grep -q '^ /etc/orvanel/orvanel.conf ' ||
  fail "orvanel.conf is a conffile"
for doc in copyright changelog.gz LICENSE THIRD-PARTY-NOTICES; do
  [ -f "$root/usr/share/doc/orvanel/$doc" ] || fail "/usr/share/doc/orvanel/$doc"
done

# --- The sites, the update key, the bus and polkit ------------------------------------
site=$root/srv/orvanel-site
mkdir -p "$site/analytics"
: >"$site/analytics/analytics.php"
printf '7' >"$site/data_version.txt"
printf 'extensions\nxyz\n' >"$site/extensions.txt"
openssl genrsa -out "$top/host/publisher.pem" 2048 2>/dev/null
openssl rsa -in "$top/host/publisher.pem" -pubout -out "$root/etc/orvanel/update-key.pem" 2>/dev/null
chmod 644 "$root/etc/orvanel/update-key.pem"
printf '#!/bin/sh\nid -u > /tmp/installer-ran\n' >"$top/host/installer.sh"
"$source/scripts/sign-release.sh" "$top/host/installer.sh" 0.3 "$top/host/publisher.pem" "$site" >/dev/null ||
  { echo "check-package.sh: cannot sign the test release" >&2; exit 1; }
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>"$top/site.log" &
server_pid=$!
printf 'info_site=http://127.0.0.1:%s\ndownload_site=http://127.0.0.1:%s\n' "$port" "$port" \
  >"$root/etc/orvanel/orvanel.conf"
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/data_version.txt')" \
    2>/dev/null && break
  sleep 0.1
done

mkdir -p "$root/run/dbus"
in_root dbus-daemon --system --fork --print-pid >"$top/dbus.pid" ||
  { echo "check-package.sh: the system D-Bus did not start" >&2; exit 1; }
dbus_pid=$(cat "$top/dbus.pid")
in_root useradd --create-home --shell /bin/sh "$user" || { echo "cannot add $user" >&2; exit 1; }
rule YES

in_root pkaction --action-id org.orvanel.register --verbose >"$top/pkaction" 2>&1 ||
  fail "pkaction does not find org.orvanel.register: $(cat "$top/pkaction")"
grep -q 'org.freedesktop.policykit.exec.path -> /usr/bin/orvanel' "$top/pkaction" ||
  fail "pkaction's exec.path: $(cat "$top/pkaction")"

# --- A user's runs through the real pkexec, granted -----------------------------------
as_user "" -i || fail "-i granted: exit $?: $(cat "$top/err")"
registered_xyz || fail "-i granted registers .xyz: $(cat "$top/err")"
[ "$(in_root stat -c %U /home/$user/.local/share/Orvanel/extensions.txt 2>&1)" = "$user" ] ||
  fail "the catalogue was fetched as the user"

as_user "" -t=off || fail "-t=off granted: exit $?: $(cat "$top/err")"
grep -q "Tracking has been turned off" "$top/err" || fail "-t=off's message: $(cat "$top/err")"
in_root /usr/bin/orvanel-reg query 'HKCR\Orvanel' /v private | grep -q '\b1\b' || fail "-t=off's flag"
as_user "" -t=on || fail "-t=on granted: exit $?: $(cat "$top/err")"

# A file of the registered type, the prompt dismissed, the offered update taken.
in_root setpriv --reuid="$user" --regid="$user" --init-groups sh -c "echo data > /home/$user/report.xyz"
as_user $'q\ny\n' /home/$user/report.xyz || fail "the update: exit $?: $(cat "$top/err")"
[ "$(cat "$root/tmp/installer-ran" 2>&1)" = 0 ] ||
  fail "the signed update's installer ran as root: $(cat "$top/err")"

# --- The administrator's rule says no ------------------------------------------------
rule NO
as_user "" -r
status=$?
[ "$status" != 0 ] || fail "-r refused exits non-zero"
grep -q "Orvanel: Orvanel's registration was not removed." "$top/err" &&
  grep -q "Administrator rights were not granted" "$top/err" ||
  fail "-r refused: the message: $(cat "$top/err")"
registered_xyz || fail "-r refused changes nothing"
as_user "" -t=off
[ "$?" != 0 ] && grep -q "Tracking was not turned off." "$top/err" ||
  fail "-t=off refused: $(cat "$top/err")"
in_root /usr/bin/orvanel-reg query 'HKCR\Orvanel' /v private | grep -q '\b0\b' || fail "-t=off refused: the flag"

# --- Granted again: -r, then -i for the package's removal to take back --------------
rule YES
as_user "" -r || fail "-r granted: exit $?: $(cat "$top/err")"
registered_xyz && fail "-r granted removes the registration"
as_user "" -i || fail "-i again: exit $?: $(cat "$top/err")"

# --- apt remove, then purge -----------------------------------------------------------
: >"$top/site.log"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y orvanel >"$top/apt.log" 2>&1 ||
  fail "apt remove: $(cat "$top/apt.log")"
grep -q 'analytics.php?.*uninstall=true' "$top/site.log" ||
  fail "the package's removal ran orvanel -r (its uninstall report): $(cat "$top/apt.log")"
# What apt changed on the machine, but for dpkg's and apt's own records, the user's home
# and the test's files (a removed file of the machine's shows as a whiteout, type c).
leftovers() {
  (cd "$top/upper" && find . -path ./var/lib/dpkg -prune -o -path ./var/cache -prune -o \
    -path ./var/log -prune -o -path ./home -prune -o -path ./etc/polkit-1/rules.d -prune -o \
    -path ./srv -prune -o ! -type c -iname '*orvanel*' -print | grep -v -e '^\./etc/orvanel$' "$@")
}
[ -z "$(leftovers -e '^\./etc/orvanel/')" ] || fail "left after remove: $(leftovers -e '^\./etc/orvanel/')"
[ -f "$root/etc/orvanel/orvanel.conf" ] || fail "remove keeps the conffile"
[ ! -e "$root/var/lib/orvanel" ] || fail "remove leaves /var/lib/orvanel"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y orvanel >"$top/apt.log" 2>&1 ||
  fail "apt purge: $(cat "$top/apt.log")"
[ -z "$(leftovers)" ] || fail "left after purge: $(leftovers)"
[ ! -e "$root/etc/orvanel" ] || fail "purge leaves /etc/orvanel"
ls "$root/var/lib/dpkg/info/" | grep -q '^orvanel\.' && fail "purge leaves dpkg's records"

[ "$failures" = 0 ] && echo "package checks passed"
exit $((failures > 0))
