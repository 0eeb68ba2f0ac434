#!/usr/bin/env bash
# Benchmarks the lister on a generated tree (bench/make_tree: FILES files in
# about FILES/10 folders, Unicode names, hidden files, long paths, a link
# loop), with the page cache warm, against the Debian tools that walk a tree
# and write its paths to a file, and checks the goals:
#   - Linux: lister (walking, sorting, writing file.txt and arranging it into
#     file_arranged.txt, each entry's size and date into
#     file_arranged.details) at most 1.0x `fdfind -u -j2 . TREE > out` and
#     `bfs TREE > out`, and at most 1.0x `bfs TREE -printf '%p %s %T@\n'`,
#     which asks every entry its size and date as the lister does; its peak
#     resident memory at most 100 MB;
#   - Windows under wine, on the same tree through Z:: lister.exe at least 5x
#     faster than `cmd /c dir /s /b /a`, and at most 3x the native lister.
# Prints a markdown table and saves it to bench/results/lister.md.
#
# Usage: bench/lister.sh
# Environment (defaults in brackets):
#   FILES [1000000]  files of the generated tree
#   SEED [1]         generator seed
#   TREE [/tmp/lister-bench-tree-$FILES-$SEED]  where the tree is made (kept
#                    for the next run; outside the repository)
#   RUNS [10]        timed runs per native command
#   WINE_RUNS [3]    timed runs of lister.exe; cmd's dir runs once
#   WINDOWS [auto]   1: also time under wine; 0: skip; auto: when built
#   BUILD_DIR [build/default], WINDOWS_BUILD_DIR [build/windows]
#   RESULTS [bench/results/lister.md]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
FILES=${FILES:-1000000}
SEED=${SEED:-1}
TREE=${TREE:-/tmp/lister-bench-tree-$FILES-$SEED}
RUNS=${RUNS:-10}
WINE_RUNS=${WINE_RUNS:-3}
WINDOWS=${WINDOWS:-auto}
BUILD_DIR=${BUILD_DIR:-build/default}
WINDOWS_BUILD_DIR=${WINDOWS_BUILD_DIR:-build/windows}
RESULTS=${RESULTS:-bench/results/lister.md}

cmake --build "$BUILD_DIR" --target lister make_tree >/dev/null
lister=$root/$BUILD_DIR/lister/lister
lister_exe=$root/$WINDOWS_BUILD_DIR/lister/lister.exe
if [ "$WINDOWS" = auto ]; then
  WINDOWS=0
  [ -x "$lister_exe" ] && command -v wine >/dev/null && WINDOWS=1
fi

if [ ! -d "$TREE" ]; then
  echo "Making the tree in $TREE ..."
  "$root/$BUILD_DIR/bench/make_tree" "$TREE" "$FILES" "$SEED"
fi

work=$(mktemp -d)
wine_run=("$root/cmake/wine-run.sh" "$work/wineprefix")
cleanup() {
  [ "$WINDOWS" = 1 ] && "${wine_run[@]}" --stop || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/native" "$work/fd" "$work/bfs" "$work/wine" "$work/dir"

# Warm the cache and check that every tool lists the same paths.
(cd "$work/native" && LISTER_THREADS=${LISTER_THREADS:-} "$lister" "$TREE=C:\\" 2>"$work/native.summary")
fdfind -u -j2 . "$TREE" >"$work/fd/out"
bfs "$TREE" >"$work/bfs/out"
lines=$(($(wc -l <"$work/native/file.txt")))
echo "lister: $(cat "$work/native.summary")"
echo "fdfind: $(wc -l <"$work/fd/out") paths; bfs: $(($(wc -l <"$work/bfs/out") - 1)) paths (and the root)"
[ "$lines" -eq "$(wc -l <"$work/fd/out")" ] || echo "NOTE: lister and fdfind list different numbers of paths"

hyperfine --warmup 1 --runs "$RUNS" --export-json "$work/native.json" \
  -n lister "cd $work/native && $lister '$TREE=C:\\' 2>/dev/null" \
  -n "fdfind -u -j2" "fdfind -u -j2 . '$TREE' > $work/fd/out" \
  -n bfs "bfs '$TREE' > $work/bfs/out" \
  -n "bfs -printf" "bfs '$TREE' -printf '%p %s %T@\\n' > /dev/null" >&2

# mean <hyperfine json> <n>: the mean seconds of its n-th command (from 0).
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$1" "$2"; }
t_lister=$(mean "$work/native.json" 0)
t_fd=$(mean "$work/native.json" 1)
t_bfs=$(mean "$work/native.json" 2)
t_bfs_details=$(mean "$work/native.json" 3)

peak_kb=$(cd "$work/native" && /usr/bin/time -v "$lister" "$TREE=C:\\" 2>&1 >/dev/null |
  sed -n 's/^\s*Maximum resident set size (kbytes): //p')

ratio() { python3 -c "import sys; print(f'{float(sys.argv[1])/float(sys.argv[2]):.2f}')" "$1" "$2"; }
verdict() { python3 -c "import sys; print('met' if float(sys.argv[1]) $2 float(sys.argv[2]) else 'NOT met')" "$1" "$3"; }

{
  echo "# lister benchmark"
  echo
  echo "Tree: \`bench/make_tree $TREE $FILES $SEED\`: $lines paths listed"
  echo "($(nproc) cores, $(uname -sr)); page cache warm; mean of $RUNS runs (hyperfine)."
  echo
  echo "| Command | Seconds | lister / it | Goal |"
  echo "|---|---|---|---|"
  printf '| lister (file.txt, file_arranged.txt, file_arranged.details) | %.3f | | |\n' "$t_lister"
  r=$(ratio "$t_lister" "$t_fd")
  printf '| fdfind -u -j2 . TREE > out | %.3f | %s | <= 1.0: %s |\n' "$t_fd" "$r" "$(verdict "$r" '<=' 1.0)"
  r=$(ratio "$t_lister" "$t_bfs")
  printf '| bfs TREE > out | %.3f | %s | <= 1.0: %s |\n' "$t_bfs" "$r" "$(verdict "$r" '<=' 1.0)"
  r=$(ratio "$t_lister" "$t_bfs_details")
  printf "| bfs TREE -printf '%%p %%s %%T@\\\\n' > /dev/null | %.3f | %s | <= 1.0: %s |\n" "$t_bfs_details" "$r" "$(verdict "$r" '<=' 1.0)"
  echo
  echo "Peak resident memory of lister: $((peak_kb / 1024)) MB (/usr/bin/time -v; goal <= 100 MB: $(verdict "$peak_kb" '<=' 102400))."
} >"$work/table.md"

if [ "$WINDOWS" = 1 ]; then
  "${wine_run[@]}" --start
  wtree="Z:${TREE//\//\\}"
  (cd "$work/wine" && "${wine_run[@]}" "$lister_exe" "$wtree" 2>/dev/null)
  hyperfine --warmup 0 --runs "$WINE_RUNS" --export-json "$work/wine.json" -n "lister.exe" \
    "cd $work/wine && '${wine_run[0]}' '${wine_run[1]}' '$lister_exe' '$wtree' 2>/dev/null" >&2
  # cmd's dir takes long under wine: one run. It follows the link loop until
  # its stack overflows, so the loop's link is set aside meanwhile.
  loop_link=$(find "$TREE" -type l -print -quit)
  loop_target=$(readlink "$loop_link")
  rm "$loop_link"
  hyperfine --runs 1 --export-json "$work/dir.json" -n "cmd /c dir /s /b /a" \
    "cd $work/dir && '${wine_run[0]}' '${wine_run[1]}' cmd /c dir /s /b /a '$wtree' > out" >&2 ||
    true
  ln -s "$loop_target" "$loop_link"
  t_exe=$(mean "$work/wine.json" 0)
  t_dir=$(mean "$work/dir.json" 0)
  {
    echo
    echo "Under wine ($(wine --version)), the same tree as \`$wtree\`:"
    echo
    echo "| Command | Seconds | Ratio | Goal |"
    echo "|---|---|---|---|"
    r=$(ratio "$t_dir" "$t_exe")
    printf '| lister.exe | %.3f | %sx faster than dir | >= 5: %s |\n' "$t_exe" "$r" "$(verdict "$r" '>=' 5)"
    printf '| cmd /c dir /s /b /a | %.3f | | |\n' "$t_dir"
    r=$(ratio "$t_exe" "$t_lister")
    printf '| lister.exe / native lister | | %s | <= 3: %s |\n' "$r" "$(verdict "$r" '<=' 3)"
  } >>"$work/table.md"
fi

mkdir -p "$(dirname "$RESULTS")"
cp "$work/table.md" "$RESULTS"
cat "$RESULTS"
