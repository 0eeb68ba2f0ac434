#!/usr/bin/env bash
# Benchmarks the keeper (lister --watch) on a generated tree, natively and
# under wine, from outside as a running finder sees it (bench/keeper_probe.py
# reads the change log the finder reads), and checks the goals:
#   - one created file in the change log: p99 within 1 s over COUNT single
#     changes (a finder reads the log 4 times a second and shows it then);
#   - a burst of 10,000 files created: all in the log within 2 s after it,
#     and the lists on disk equal to a fresh listing within 10 s after it;
#   - idle, nothing changing: under 0.1 s of CPU over IDLE seconds;
#   - the keeper's memory at most 100 MB at 1M entries.
# Prints a markdown table and saves it to bench/results/keeper.md.
#
# Usage: bench/keeper.sh
# Environment (defaults in brackets):
#   FILES [1000000]      files of the native tree (bench/make_tree)
#   WINE_FILES [100000]  files of the tree under wine (about 10,000 folders,
#                        within what wine watches one by one)
#   COUNT [100]          single changes timed
#   IDLE [60]            idle seconds measured
#   WINDOWS [auto]       1: also under wine; 0: skip; auto: when built
#   BUILD_DIR [build/default], WINDOWS_BUILD_DIR [build/windows]
#   RESULTS [bench/results/keeper.md]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
FILES=${FILES:-1000000}
WINE_FILES=${WINE_FILES:-100000}
COUNT=${COUNT:-100}
IDLE=${IDLE:-60}
WINDOWS=${WINDOWS:-auto}
BUILD_DIR=${BUILD_DIR:-build/default}
WINDOWS_BUILD_DIR=${WINDOWS_BUILD_DIR:-build/windows}
RESULTS=${RESULTS:-bench/results/keeper.md}

cmake --build "$BUILD_DIR" --target lister make_tree >/dev/null
lister=$root/$BUILD_DIR/lister/lister
lister_exe=$root/$WINDOWS_BUILD_DIR/lister/lister.exe
if [ "$WINDOWS" = auto ]; then
  WINDOWS=0
  [ -x "$lister_exe" ] && command -v wine >/dev/null && WINDOWS=1
fi

work=$(mktemp -d)
wine_run=("$root/cmake/wine-run.sh" "$work/wineprefix")
cleanup() {
  [ "$WINDOWS" = 1 ] && "${wine_run[@]}" --stop || true
  rm -rf "$work"
}
trap cleanup EXIT

# probe NAME FILES KEEPER_AND_FRESH...: makes the tree (kept for the next
# run) and measures the keeper on it.
make_tree() {
  local tree=/tmp/keeper-bench-tree-$1
  [ -d "$tree" ] || "$root/$BUILD_DIR/bench/make_tree" "$tree" "$1" 1 >/dev/null
  echo "$tree"
}

tree=$(make_tree "$FILES")
mkdir -p "$work/native" "$work/native-fresh"
echo "Native keeper on $tree ..." >&2
native=$(python3 bench/keeper_probe.py "$tree" "$work/native" "$work/native-fresh" \
  --count "$COUNT" --idle "$IDLE" --fresh "$(printf '%q ' "$lister" "$tree=C:\\")" -- "$lister" --watch "$tree=C:\\")
echo "$native" >&2

wine_json='{}'
if [ "$WINDOWS" = 1 ]; then
  wine_tree=$(make_tree "$WINE_FILES")
  mkdir -p "$work/wine" "$work/wine-fresh"
  "${wine_run[@]}" --start
  windows_tree="Z:$(echo "$wine_tree" | tr / '\\')"
  echo "Keeper under wine on $wine_tree ..." >&2
  wine_json=$(python3 bench/keeper_probe.py "$wine_tree" "$work/wine" "$work/wine-fresh" \
    --count "$COUNT" --idle "$IDLE" --fresh "$(printf '%q ' "${wine_run[@]}" "$lister_exe" "$windows_tree")" \
    --wineprefix "$(realpath -m "$work/wineprefix")" \
    -- "${wine_run[@]}" "$lister_exe" --watch "$windows_tree")
  echo "$wine_json" >&2
fi

python3 - "$native" "$wine_json" "$FILES" "$WINE_FILES" "$COUNT" "$IDLE" >"$work/table.md" <<'PY'
import json, sys
native, wine = json.loads(sys.argv[1]), json.loads(sys.argv[2])
files, wine_files, count, idle = sys.argv[3:7]
def cell(run, key, goal=None, unit="s"):
    value = run.get(key)
    if value is None:
        return "not measured" if not run else "NOT reached"
    text = f"{value} {unit}"
    if goal is not None:
        text += " (met)" if value <= goal else " (NOT met)"
    return text
rows = [
    ("first listing", "first_listing_s", None, "s"),
    (f"one created file in the log, p50 of {count}", "single_p50_s", None, "s"),
    (f"one created file in the log, p99 of {count} (goal 1 s)", "single_p99_s", 1.0, "s"),
    ("10,000 files burst: all in the log (goal 2 s)", "burst_findable_s", 2.0, "s"),
    ("10,000 files burst: the kept lists written anew (goal 10 s)", "burst_lists_written_s", 10.0, "s"),
    ("  file.txt and file_arranged.txt found equal to a fresh listing's (its own run included)", "burst_lists_equal_s", None, "s"),
    ("then file_arranged.details equal too (records)", "burst_details_equal", None, ""),
    (f"idle CPU over {idle} s (goal 0.1 s)", "idle_cpu_s", 0.1, "s"),
    ("peak memory (goal 100 MB at 1M)", "peak_rss_mb", 100.0, "MB"),
]
print("# keeper benchmark\n")
print(f"Native: `bench/make_tree` of {files} files; wine: {wine_files} files (about a tenth as many folders).\n")
print("| Measure | native | wine |\n|---|---|---|")
for label, key, goal, unit in rows:
    print(f"| {label} | {cell(native, key, goal, unit)} | {cell(wine, key, None if 'memory' in label else goal, unit)} |")
PY
mkdir -p "$(dirname "$RESULTS")"
cp "$work/table.md" "$RESULTS"
cat "$RESULTS"
