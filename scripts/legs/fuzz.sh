#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each one for a
# bounded time from its seeds in fuzz/corpus/<name>. Fails on any crash, leak,
# hang or difference from a target's model; the input that shows it is kept in
# build/fuzz/artifacts/. FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
failed=()
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  # New inputs go to a scratch folder, so the checked-in seeds stay small.
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  log=build/fuzz/$name.log
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "fuzz $name: $runs runs in $seconds s, no fault"
  else
    tail -n 40 "$log"
    echo "fuzz $name FAILED (log: $log, input: $artifacts/$name-*)"
    failed+=("$name")
  fi
  rm -rf "$work"
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}"; exit 1; }
