#!/usr/bin/env bash
# Lets every fuzz target search for a while (FUZZ_SECONDS each, default 60), starting
# from its seed corpus in fuzz/corpus/<name>/. What a search adds goes to
# build/fuzz/corpus/<name>/; a finding stops the script, its input kept in
# build/fuzz/findings/ to be fixed and then copied into the seed corpus. A fuzzer that
# fails without a finding (it does not start, it runs out of memory) stops the script too.
# Usage: scripts/fuzz.sh [target ...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-2}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi
mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  mkdir -p "$build/corpus/$name"
  echo "== $name: ${seconds} s"
  # The whole output is kept in build/fuzz/<name>.log and only its summary lines are
  # shown; the fuzzer's own status is what counts.
  log="$build/$name.log"
  fuzzer_status=0
  "$build/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/${name}-" "$build/corpus/$name" "fuzz/corpus/$name" \
    >"$log" 2>&1 || fuzzer_status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==|SUMMARY|.*property failed)' "$log" ||
    echo "(no summary line in $log)"
  if ls "$build/findings/${name}-"* >/dev/null 2>&1; then
    echo "FINDING in $name: $(ls "$build/findings/${name}-"*)" >&2
    exit 1
  fi
  if [ "$fuzzer_status" -ne 0 ]; then
    echo "$name: the fuzzer ended with status $fuzzer_status and kept no input; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
done
echo "all fuzz targets ran clean"
