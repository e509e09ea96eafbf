#!/usr/bin/env bash
# Runs CTest presets in lanes side by side: each argument is one lane, a list of presets
# run one after another ("native sanitize fuzz"); the lanes run at the same time. The
# Wine tests spend most of their time waiting on windows and the emulator, so they run
# beside the native ones instead of after them.
#
# Each preset's output goes to build/test-logs/<preset>.log and is printed whole when
# all lanes have ended, one preset after another, so that outputs never interleave;
# meanwhile one line says when each preset starts and ends. Every preset runs even when
# another failed; the exit status is 1 when any failed, and the failed ones are named.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: run-test-lanes.sh '<preset> [<preset>...]' ..." >&2; exit 2; }
cd "$(dirname "$0")/.."
logs=build/test-logs
mkdir -p "$logs"

# The presets of one lane, one after another; each one's status and time in its own
# file for the summary.
run_lane() {
  local preset start status
  for preset in $1; do
    start=$SECONDS
    echo "[$preset] started"
    ctest --preset "$preset" >"$logs/$preset.log" 2>&1
    status=$?
    echo "$status $((SECONDS - start))" >"$logs/$preset.status"
    if [ "$status" -eq 0 ]; then
      echo "[$preset] passed in $((SECONDS - start)) s"
    else
      echo "[$preset] FAILED (ctest exit status $status) after $((SECONDS - start)) s"
    fi
  done
}

presets=()
for lane in "$@"; do
  for preset in $lane; do
    presets+=("$preset")
    rm -f "$logs/$preset.status" "$logs/$preset.log"
  done
done

# Each lane in a process group of its own, so that an interrupt ends every test it runs.
set -m
lanes=()
for lane in "$@"; do
  run_lane "$lane" &
  lanes+=($!)
done
set +m
stop_lanes() {
  for pid in "${lanes[@]}"; do kill -TERM -- "-$pid" 2>/dev/null; done
  wait
  echo "Tests interrupted; the outputs so far are in $logs/" >&2
  exit 130
}
trap stop_lanes INT TERM
started=$SECONDS
wait

failed=()
for preset in "${presets[@]}"; do
  echo
  echo "======== ctest --preset $preset ($logs/$preset.log) ========"
  cat "$logs/$preset.log" 2>/dev/null
  read -r status seconds 2>/dev/null <"$logs/$preset.status" || status="(did not run)"
  [ "$status" = 0 ] || failed+=("$preset")
done
echo
echo "Tests ran for $((SECONDS - started)) s, in lanes side by side: $(printf '[%s] ' "$@")"
for preset in "${presets[@]}"; do
  read -r status seconds 2>/dev/null <"$logs/$preset.status" || { status=none; seconds=0; }
  printf '  %-10s %s after %s s\n' "$preset" "$([ "$status" = 0 ] && echo passed || echo FAILED)" "$seconds"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (their outputs are above and in $logs/)"
  exit 1
fi
