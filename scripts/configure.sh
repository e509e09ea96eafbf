#!/usr/bin/env bash
# Configures one CMake preset for the Makefile. The whole output is kept in
# build/configure-<preset>.log; on success only CMake's routine lines (compiler checks,
# packages found, "Generating done") are left out of what is shown, so that a warning or
# a note such as a part that is not built is seen when it happens. A failure shows the
# whole output.
set -uo pipefail
preset=${1:?usage: configure.sh <preset>}
cd "$(dirname "$0")/.."
mkdir -p build
log=build/configure-$preset.log
if ! cmake --preset "$preset" >"$log" 2>&1; then
  cat "$log" >&2
  echo "Configuring the $preset build failed; its output is above and in $log" >&2
  exit 1
fi
# The preset's variable list, the toolchain's checks, what was found, the closing lines.
grep -Ev -e '^(Preset CMake variables:|Preset environment variables:)?$' \
  -e '^  [A-Za-z_][A-Za-z0-9_]*(:[A-Z]+)?="' \
  -e '^-- (The (C|CXX|RC) compiler identification|Detecting |Check for working |Looking for |Performing Test |Found |Checking for module|Checking for one of the modules|  Found |Configuring done|Generating done|Build files have been written)' \
  "$log" | sed "s/^/[$preset configure] /"
exit 0
