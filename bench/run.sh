#!/usr/bin/env bash
# Benchmarks the arranger and the searcher on a generated list of Windows paths,
# single-threaded and with the page cache warm, against the plain tools that do
# the same or the nearest job, and checks the speed and memory goals:
#   - arranger: within 2x of `cp file.txt copy`, and at least 4x faster than
#     mawk doing exactly the same job;
#   - searcher: a rare query (no match) within 1.3x of `cat LIST > /dev/null`;
#     a very common one and the empty query within 1.5x of the output floor
#     (`cat LIST > /dev/null` plus writing the same result bytes to a file);
#     ahead of `grep -iF` and `rg -iF` on every query;
#   - searcher on a Unicode version of the list (make_path_list --unicode:
#     UTF-8 with a mark, names partly in other scripts), where it folds the
#     case of every letter: a rare ASCII query within 1.5x of cat, a rare
#     non-ASCII query in the other case within 2x of cat, a common query
#     within 1.5x of the output floor, and ahead of `rg -j1 -i -F` (which
#     folds Unicode letters too) on every query;
#   - the Windows programs under wine within 2x of the native build of the
#     same source on the same list (arranging; common and empty queries);
#   - peak resident memory of both programs the same (within 1 MB) on a small
#     and a large list.
# Prints a markdown table at the end and saves it to bench/results/latest.md.
#
# Usage: bench/run.sh
# Environment (defaults in brackets):
#   LINES [5000000]      lines of the generated source list
#   SEED [1]             generator seed
#   RUNS [15]            timed runs per searcher command (the minimum counts)
#   ARRANGE_RUNS [5]     timed runs per arranger command
#   WINE_RUNS [3]        timed runs per command under wine
#   WINDOWS [auto]       1: also time the Windows programs under wine; 0: skip;
#                        auto: when mingw-w64 and wine are installed
#   STRACE_LINES [200000] lines the write count is taken on (strace is slow)
#   MEM_SMALL_MB [5], MEM_LARGE_MB [500]  list sizes of the memory check
#   QUERY_RARE [passport], QUERY_MEDIUM [.pdf], QUERY_COMMON [e]
#   UNICODE_QUERY_RARE [passport], UNICODE_QUERY_OTHER_CASE [ÜBER],
#   UNICODE_QUERY_COMMON [e]   the queries on the Unicode list
#   BUILD_DIR [build/bench], WINDOWS_BUILD_DIR [build/bench-windows],
#   DATA_DIR [$BUILD_DIR/data], SKIP_BUILD [0], RESULTS [bench/results/latest.md]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

lines=${LINES:-5000000}
seed=${SEED:-1}
runs=${RUNS:-15}
arrange_runs=${ARRANGE_RUNS:-5}
wine_runs=${WINE_RUNS:-3}
strace_lines=${STRACE_LINES:-200000}
build_dir=$(realpath -m "${BUILD_DIR:-build/bench}")
windows_build_dir=$(realpath -m "${WINDOWS_BUILD_DIR:-build/bench-windows}")
data_dir=$(realpath -m "${DATA_DIR:-$build_dir/data}")
results=$(realpath -m "${RESULTS:-bench/results/latest.md}")
query_labels=(rare medium common empty)
queries=("${QUERY_RARE-passport}" "${QUERY_MEDIUM-.pdf}" "${QUERY_COMMON-e}" "")

for tool in hyperfine rg strace mawk grep cmake; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (run scripts/install-deps.sh bench)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (run scripts/install-deps.sh bench)" >&2; exit 2; }

windows=${WINDOWS:-auto}
if [ "$windows" = auto ]; then
  windows=0
  { command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++; } >/dev/null && { command -v wine >/dev/null || command -v wine64 >/dev/null; } && windows=1
fi

# The sources the programs are built from, taken before the build.
checkout="commit $(git rev-parse --short HEAD)"
git diff --quiet HEAD -- arranger searcher toolkit engine || checkout+=" with local changes to the programs"
built_from="built from $checkout"
[ "${SKIP_BUILD:-0}" != 1 ] || built_from="already built (SKIP_BUILD=1); checkout at $checkout"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j2 --target arranger searcher make_path_list
  if [ "$windows" = 1 ]; then
    [ -f "$windows_build_dir/CMakeCache.txt" ] || cmake --preset windows -B "$windows_build_dir" \
      -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_BENCH=OFF >/dev/null
    cmake --build "$windows_build_dir" -j2 --target arranger searcher
  fi
fi
arranger=$build_dir/arranger/arranger
searcher=$build_dir/searcher/searcher
generator=$build_dir/bench/make_path_list
wine_run=$repo/cmake/wine-run.sh
wine_prefix=$windows_build_dir/wineprefix
arranger_exe=$windows_build_dir/arranger/arranger.exe
searcher_exe=$windows_build_dir/searcher/searcher.exe

# ---------------------------------------------------------------- helpers

# Quotes one word for the POSIX shell that hyperfine runs the commands in.
sh_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# Bytes of a file.
file_size() { stat -c %s "$1"; }

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }

# Peak resident set size in kB of a command run in folder $1.
peak_rss_kb() {
  local dir=$1; shift
  (cd "$dir" && /usr/bin/time -v -o "$data_dir/time.txt" "$@" >/dev/null)
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$data_dir/time.txt"
}

# time_group GROUP BYTES DIR RUNS NAME COMMAND [NAME COMMAND...]
# Times the commands with hyperfine in folder DIR and appends one row per
# command to $rows: group, name, fastest seconds, bytes handled, mean CPU
# seconds (user + system; less swayed than the wall clock by other load).
rows=$data_dir/rows.tsv
time_group() {
  local group=$1 bytes=$2 dir=$3 count=$4; shift 4
  local names=()
  while [ $# -gt 0 ]; do names+=(--command-name "$1" "$2"); shift 2; done
  local export=$data_dir/hyperfine-$group
  (cd "$dir" && hyperfine --style basic --warmup 1 --runs "$count" \
     --export-csv "$export.csv" --export-json "$export.json" "${names[@]}")
  awk -F, -v group="$group" -v bytes="$bytes" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    { printf "%s\t%s\t%s\t%s\t%s\n", group, $column["command"], $column["min"], bytes,
             $column["user"] + $column["system"] }' \
    "$export.csv" >>"$rows"
}

# Seconds of a row of $rows.
seconds_of() { awk -F'\t' -v g="$1" -v n="$2" '$1 == g && $2 == n { print $3 }' "$rows"; }

# CPU seconds of a row of $rows.
cpu_of() { awk -F'\t' -v g="$1" -v n="$2" '$1 == g && $2 == n { print $5 }' "$rows"; }

# The cat time a group is compared with: its own, or for the searcher groups,
# which all read the same list, the fastest cat of them all (the steadiest
# figure when other work shares the machine).
cat_seconds() {
  awk -F'\t' -v g="$1" '
    $2 == "cat" && ($1 == g || (g ~ /^search-/ && $1 ~ /^search-/) || (g ~ /^unicode-/ && $1 ~ /^unicode-/)) && (best == "" || $3 < best) { best = $3 }
    END { print best }' "$rows"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# "met" when $1 <= $2.
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "n/a") ? "n/a" : (a + 0 <= b + 0) ? "met" : "MISSED" }'; }

# ---------------------------------------------------------------- data

arrange_dir=$data_dir/arrange
search_dir=$data_dir/search
wine_dir=$data_dir/wine
mkdir -p "$arrange_dir" "$search_dir" "$wine_dir"
: >"$rows"
load_before=$(uptime)

stamp=$arrange_dir/.generated
if [ "$(cat "$stamp" 2>/dev/null)" != "$lines $seed $(file_size "$generator")" ]; then
  echo "== generating $lines lines (seed $seed)"
  "$generator" "$lines" "$seed" "$arrange_dir/file.txt"
  echo "$lines $seed $(file_size "$generator")" >"$stamp"
fi
(cd "$arrange_dir" && "$arranger")
cp "$arrange_dir/file_arranged.txt" "$search_dir/file_arranged.txt"
source_bytes=$(file_size "$arrange_dir/file.txt")
list_bytes=$(file_size "$search_dir/file_arranged.txt")
echo "== file.txt $(mb "$source_bytes") MB, file_arranged.txt $(mb "$list_bytes") MB"

# The same job in awk: the name after the last backslash, when that backslash
# is not the first character, then "|" and the line; an empty line otherwise.
# shellcheck disable=SC2016  # awk fields, not shell expansions
awk_job='BEGIN { FS = "\\" } { if (index(substr($0, 2), "\\") > 0) print $NF "|" $0; else print "" }'
(cd "$arrange_dir" && LC_ALL=C mawk "$awk_job" file.txt >awk_arranged.txt)
if cmp -s "$arrange_dir/awk_arranged.txt" "$arrange_dir/file_arranged.txt"; then
  awk_agrees="identical to the arranger's"
else
  awk_agrees="DIFFERS from the arranger's"
fi
echo "== mawk's arranged list is $awk_agrees"

# ---------------------------------------------------------------- arranger

echo "== arranger"
time_group arrange "$source_bytes" "$arrange_dir" "$arrange_runs" \
  cat "cat file.txt > /dev/null" \
  cp "cp file.txt copy.txt" \
  arranger "$(sh_quote "$arranger")" \
  mawk "LC_ALL=C mawk $(sh_quote "$awk_job") file.txt > awk_arranged.txt"
arranger_rss=$(peak_rss_kb "$arrange_dir" "$arranger")

echo "== write calls of the arranger on $strace_lines lines"
strace_dir=$data_dir/strace
mkdir -p "$strace_dir"
head -n "$strace_lines" "$arrange_dir/file.txt" >"$strace_dir/file.txt"
(cd "$strace_dir" && strace -c -f -o strace.txt "$arranger")
strace_writes=$(awk '$NF == "write" { print $4 }' "$strace_dir/strace.txt")
strace_arranged_mb=$(mb "$(file_size "$strace_dir/file_arranged.txt")")

# ---------------------------------------------------------------- searcher

declare -A match_count grep_count searcher_rss
for i in "${!queries[@]}"; do
  label=${query_labels[$i]}
  query=${queries[$i]}
  printf '%s\n' "$query" >"$search_dir/searchquery.txt"
  echo "== searcher, $label query '$query'"
  searcher_rss[$label]=$(peak_rss_kb "$search_dir" "$searcher")
  match_count[$label]=$(wc -l <"$search_dir/results.txt")
  cp "$search_dir/results.txt" "$search_dir/expected.txt"
  grep_count[$label]=$(LC_ALL=C grep -ciF -e "$query" "$search_dir/file_arranged.txt" || true)
  quoted=$(sh_quote "$query")
  # grep and rg answer 1 when nothing matched; 2 is a real failure.
  no_match_ok='; [ $? -le 1 ]'
  time_group "search-$label" "$list_bytes" "$search_dir" "$runs" \
    cat "cat file_arranged.txt > /dev/null" \
    "output floor" "cat file_arranged.txt > /dev/null; cat expected.txt > copy.txt" \
    searcher "$(sh_quote "$searcher") > /dev/null" \
    "grep -iF" "LC_ALL=C grep -iF -e $quoted file_arranged.txt > /dev/zero$no_match_ok" \
    "rg -j1 -iF" "rg --no-config -j1 -iF -e $quoted file_arranged.txt > /dev/zero$no_match_ok"
done

# ---------------------------------------------------------------- unicode list

# The same walk as a Unicode list: UTF-8 after a mark, names partly in other
# scripts. The searcher folds the case of every letter there; rg -i does too.
unicode_dir=$data_dir/unicode
mkdir -p "$unicode_dir"
unicode_stamp=$unicode_dir/.generated
if [ "$(cat "$unicode_stamp" 2>/dev/null)" != "$lines $seed $(file_size "$generator")" ]; then
  echo "== generating $lines lines (seed $seed) as a Unicode list"
  "$generator" --unicode "$lines" "$seed" "$unicode_dir/file.txt"
  echo "$lines $seed $(file_size "$generator")" >"$unicode_stamp"
fi
(cd "$unicode_dir" && "$arranger")
unicode_bytes=$(file_size "$unicode_dir/file_arranged.txt")
echo "== Unicode file_arranged.txt $(mb "$unicode_bytes") MB"
unicode_labels=(rare-ascii rare-other-case common)
unicode_queries=("${UNICODE_QUERY_RARE-passport}" "${UNICODE_QUERY_OTHER_CASE-ÜBER}" "${UNICODE_QUERY_COMMON-e}")
declare -A unicode_match_count rg_count
for i in "${!unicode_queries[@]}"; do
  label=${unicode_labels[$i]}
  query=${unicode_queries[$i]}
  printf '%s\n' "$query" >"$unicode_dir/searchquery.txt"
  echo "== searcher on the Unicode list, $label query '$query'"
  (cd "$unicode_dir" && "$searcher" >/dev/null)
  unicode_match_count[$label]=$(($(wc -l <"$unicode_dir/results.txt")))
  cp "$unicode_dir/results.txt" "$unicode_dir/expected.txt"
  rg_count[$label]=$(rg --no-config -c -i -F -e "$query" "$unicode_dir/file_arranged.txt" || echo 0)
  quoted=$(sh_quote "$query")
  no_match_ok='; [ $? -le 1 ]'
  time_group "unicode-$label" "$unicode_bytes" "$unicode_dir" "$runs" \
    cat "cat file_arranged.txt > /dev/null" \
    "output floor" "cat file_arranged.txt > /dev/null; cat expected.txt > copy.txt" \
    searcher "$(sh_quote "$searcher") > /dev/null" \
    "rg -j1 -i -F" "rg --no-config -j1 -i -F -e $quoted file_arranged.txt > /dev/zero$no_match_ok"
done

# ---------------------------------------------------------------- windows

# Each .exe under wine beside the native build of the same source, on the
# same list and query. One wineserver stays up for all runs; wine's own
# start-up is timed on a run that stops at once (no query file, standard
# input at its end).
wine_labels=(rare common empty)
wine_queries=("${QUERY_RARE-passport}" "${QUERY_COMMON-e}" "")
if [ "$windows" = 1 ]; then
  echo "== Windows programs under wine"
  "$wine_run" "$wine_prefix" --start
  cp "$arrange_dir/file.txt" "$wine_dir/file.txt"
  wine_startup_dir=$data_dir/wine-startup
  mkdir -p "$wine_startup_dir"
  time_group wine-startup 0 "$wine_startup_dir" "$wine_runs" \
    "searcher.exe with nothing to do" "$(sh_quote "$wine_run") $(sh_quote "$wine_prefix") $(sh_quote "$searcher_exe") > /dev/null"
  time_group wine-arrange "$source_bytes" "$wine_dir" "$wine_runs" \
    arranger "$(sh_quote "$arranger")" \
    "arranger.exe" "$(sh_quote "$wine_run") $(sh_quote "$wine_prefix") $(sh_quote "$arranger_exe")"
  # The same arranged list for both: the native one (LF line ends).
  cp "$search_dir/file_arranged.txt" "$wine_dir/file_arranged.txt"
  for i in "${!wine_queries[@]}"; do
    printf '%s\n' "${wine_queries[$i]}" >"$wine_dir/searchquery.txt"
    time_group "wine-search-${wine_labels[$i]}" "$list_bytes" "$wine_dir" "$wine_runs" \
      searcher "$(sh_quote "$searcher") > /dev/null" \
      "searcher.exe" "$(sh_quote "$wine_run") $(sh_quote "$wine_prefix") $(sh_quote "$searcher_exe") > /dev/null"
  done
  "$wine_run" "$wine_prefix" --stop
fi

# ---------------------------------------------------------------- memory

echo "== memory on a ${MEM_SMALL_MB:-5} MB and a ${MEM_LARGE_MB:-500} MB list"
memory_summary=$data_dir/memory.tsv
memory_table=$(MEMORY_SUMMARY=$memory_summary BUILD_DIR=$build_dir SKIP_BUILD=1 \
  bench/memory_stream.sh "${MEM_SMALL_MB:-5}" "${MEM_LARGE_MB:-500}")

load_after=$(uptime)

# ---------------------------------------------------------------- report

# table_row GROUP NAME [LEADING_CELLS] [TRAILING_CELLS]: a row of seconds,
# MB/s, the ratio to cat of the same group and the CPU seconds.
table_row() {
  awk -F'\t' -v g="$1" -v name="$2" -v cat_s="$(cat_seconds "$1")" -v lead="${3-}" -v extra="${4-}" '
    $1 == g && $2 == name { s = $3; bytes = $4; cpu = $5 }
    END {
      # Tiny lists can time at zero once hyperfine takes off the shell start.
      speed = s > 0 ? sprintf("%.0f", bytes / 1e6 / s) : "n/a"
      times_cat = cat_s > 0 ? sprintf("%.2f", s / cat_s) : "n/a"
      printf "|%s %s | %.3f | %s | %s | %.3f |%s\n", lead, name, s, speed, times_cat, cpu, extra
    }' \
    "$rows"
}

report=$data_dir/report.md
{
  echo "# Benchmark results"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC'); programs $built_from"
  echo "- Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
  echo "- Load before: ${load_before#*load average: }; after: ${load_after#*load average: }"
  echo "- List: $lines lines, seed $seed; file.txt $(mb "$source_bytes") MB, file_arranged.txt $(mb "$list_bytes") MB (MB = 10^6 bytes)"
  echo "- Timing: hyperfine, fastest of $arrange_runs runs (arranger group), $runs runs (searcher groups) or $wine_runs runs (wine groups) after one warm-up run; CPU s is the mean user + system time"
  echo "- x cat: against \`cat file.txt > /dev/null\` in the arranger group, and against the fastest \`cat file_arranged.txt > /dev/null\` of all searcher groups ($(awk -v s="$(cat_seconds search-rare)" 'BEGIN { printf "%.3f", s }') s)"
  echo "- Tools: $(hyperfine --version), $(grep --version | sed -n 1p), $(rg --version | sed -n 1p), mawk $(mawk -W version 2>&1 | sed -n 1p | awk '{ print $2 }')$([ "$windows" = 1 ] && echo ", $(wine --version 2>/dev/null || wine64 --version)")"
  echo
  echo "## Arranger (file.txt, $(mb "$source_bytes") MB)"
  echo
  echo "| command | seconds | MB/s | x cat | CPU s | x cp |"
  echo "|---|---:|---:|---:|---:|---:|"
  cp_s=$(seconds_of arrange cp)
  for name in cat cp arranger mawk; do
    table_row arrange "$name" "" " $(ratio "$(seconds_of arrange "$name")" "$cp_s") |"
  done
  echo
  echo "mawk's output is $awk_agrees. Peak RSS of the arranger: $arranger_rss kB."
  echo "strace -c -f of the arranger on the first $strace_lines lines: $strace_writes write calls for $strace_arranged_mb MB of arranged list."
  echo
  echo "## Searcher (file_arranged.txt, $(mb "$list_bytes") MB; console to /dev/null, results.txt a file)"
  echo
  echo "The output floor reads the list as cat does and writes the query's result bytes to a file."
  echo
  echo "| query | command | seconds | MB/s | x cat | CPU s | x output floor |"
  echo "|---|---|---:|---:|---:|---:|---:|"
  for i in "${!queries[@]}"; do
    label=${query_labels[$i]}
    floor_s=$(seconds_of "search-$label" "output floor")
    for name in cat "output floor" searcher "grep -iF" "rg -j1 -iF"; do
      table_row "search-$label" "$name" " $label '${queries[$i]}' |" \
        " $(ratio "$(seconds_of "search-$label" "$name")" "$floor_s") |"
    done
  done
  echo
  echo "| query | paths written (results.txt lines) | lines grep -ciF counts (name or path) | searcher peak RSS kB |"
  echo "|---|---:|---:|---:|"
  for i in "${!queries[@]}"; do
    label=${query_labels[$i]}
    echo "| $label '${queries[$i]}' | ${match_count[$label]} | ${grep_count[$label]} | ${searcher_rss[$label]} |"
  done
  echo
  echo "## Searcher on a Unicode list (UTF-8 with a mark, file_arranged.txt $(mb "$unicode_bytes") MB)"
  echo
  echo "\`make_path_list --unicode $lines $seed\`: the same walk with names partly in other scripts; the searcher folds the case of every letter, as \`rg -i\` does. x cat against the fastest \`cat file_arranged.txt > /dev/null\` of these groups ($(awk -v s="$(cat_seconds unicode-common)" 'BEGIN { printf "%.3f", s }') s)."
  echo
  echo "| query | command | seconds | MB/s | x cat | CPU s | x output floor |"
  echo "|---|---|---:|---:|---:|---:|---:|"
  for i in "${!unicode_queries[@]}"; do
    label=${unicode_labels[$i]}
    floor_s=$(seconds_of "unicode-$label" "output floor")
    for name in cat "output floor" searcher "rg -j1 -i -F"; do
      table_row "unicode-$label" "$name" " $label '${unicode_queries[$i]}' |" \
        " $(ratio "$(seconds_of "unicode-$label" "$name")" "$floor_s") |"
    done
  done
  echo
  echo "| query | paths written (results.txt lines) | lines rg -c -i -F counts (name or path) |"
  echo "|---|---:|---:|"
  for i in "${!unicode_queries[@]}"; do
    label=${unicode_labels[$i]}
    echo "| $label '${unicode_queries[$i]}' | ${unicode_match_count[$label]} | ${rg_count[$label]} |"
  done
  if [ "$windows" = 1 ]; then
    echo
    echo "## Windows programs under wine, beside the native build of the same source"
    echo
    echo "Same list, same query; the console to /dev/null. Wine's start-up alone: $(awk -v s="$(seconds_of wine-startup "searcher.exe with nothing to do")" 'BEGIN { printf "%.3f", s }') s (searcher.exe with nothing to do)."
    echo
    echo "| job | native s | under wine s | wine x native | wine less start-up x native |"
    echo "|---|---:|---:|---:|---:|"
    startup_s=$(seconds_of wine-startup "searcher.exe with nothing to do")
    wine_row() {
      local group=$1 job=$2 native=$3 exe=$4
      local n w
      n=$(seconds_of "$group" "$native")
      w=$(seconds_of "$group" "$exe")
      echo "| $job | $(awk -v s="$n" 'BEGIN { printf "%.3f", s }') | $(awk -v s="$w" 'BEGIN { printf "%.3f", s }') | $(ratio "$w" "$n") | $(ratio "$(awk -v w="$w" -v s="$startup_s" 'BEGIN { print (w > s) ? w - s : 0 }')" "$n") |"
    }
    wine_row wine-arrange "arranging" arranger arranger.exe
    for i in "${!wine_queries[@]}"; do
      wine_row "wine-search-${wine_labels[$i]}" "searching, ${wine_labels[$i]} query '${wine_queries[$i]}'" searcher searcher.exe
    done
  fi
  echo
  echo "$memory_table"
  echo
  echo "## Goals"
  echo
  echo "| goal | measured | verdict |"
  echo "|---|---|---|"
  a=$(ratio "$(seconds_of arrange arranger)" "$cp_s")
  echo "| arranger within 2x of cp | ${a}x | $(verdict "$a" 2) |"
  m=$(ratio "$(seconds_of arrange mawk)" "$(seconds_of arrange arranger)")
  echo "| arranger at least 4x faster than mawk | ${m}x | $(awk -v m="$m" 'BEGIN { print (m + 0 >= 4) ? "met" : "MISSED" }') |"
  x=$(ratio "$(seconds_of search-rare searcher)" "$(cat_seconds search-rare)")
  echo "| searcher, rare query, within 1.3x of cat | ${x}x | $(verdict "$x" 1.3) |"
  for label in common empty; do
    x=$(ratio "$(seconds_of "search-$label" searcher)" "$(seconds_of "search-$label" "output floor")")
    echo "| searcher, $label query, within 1.5x of the output floor | ${x}x | $(verdict "$x" 1.5) |"
  done
  for i in "${!queries[@]}"; do
    label=${query_labels[$i]}
    s=$(seconds_of "search-$label" searcher)
    g=$(seconds_of "search-$label" "grep -iF")
    r=$(seconds_of "search-$label" "rg -j1 -iF")
    fastest_peer=$(awk -v g="$g" -v r="$r" 'BEGIN { print (g < r) ? g : r }')
    echo "| searcher, $label query, ahead of grep and rg | $(awk -v s="$s" -v g="$g" -v r="$r" \
      'BEGIN { printf "%.3f s vs grep %.3f s, rg %.3f s", s, g, r }') | $(awk -v s="$s" -v p="$fastest_peer" 'BEGIN { print (s < p) ? "met" : "MISSED" }') |"
  done
  x=$(ratio "$(seconds_of unicode-rare-ascii searcher)" "$(cat_seconds unicode-rare-ascii)")
  echo "| Unicode list: searcher, rare ASCII query, within 1.5x of cat | ${x}x | $(verdict "$x" 1.5) |"
  x=$(ratio "$(seconds_of unicode-rare-other-case searcher)" "$(cat_seconds unicode-rare-other-case)")
  echo "| Unicode list: searcher, rare non-ASCII query in the other case, within 2x of cat | ${x}x | $(verdict "$x" 2) |"
  x=$(ratio "$(seconds_of unicode-common searcher)" "$(seconds_of unicode-common "output floor")")
  echo "| Unicode list: searcher, common query, within 1.5x of the output floor | ${x}x | $(verdict "$x" 1.5) |"
  for i in "${!unicode_queries[@]}"; do
    label=${unicode_labels[$i]}
    s=$(seconds_of "unicode-$label" searcher)
    r=$(seconds_of "unicode-$label" "rg -j1 -i -F")
    echo "| Unicode list: searcher, $label query, ahead of rg -i | $(awk -v s="$s" -v r="$r" \
      'BEGIN { printf "%.3f s vs rg %.3f s", s, r }') | $(awk -v s="$s" -v r="$r" 'BEGIN { print (s < r) ? "met" : "MISSED" }') |"
  done
  if [ "$windows" = 1 ]; then
    x=$(ratio "$(seconds_of wine-arrange arranger.exe)" "$(seconds_of wine-arrange arranger)")
    echo "| arranger.exe under wine within 2x of native | ${x}x | $(verdict "$x" 2) |"
    for label in common empty; do
      x=$(ratio "$(seconds_of "wine-search-$label" searcher.exe)" "$(seconds_of "wine-search-$label" searcher)")
      echo "| searcher.exe under wine, $label query, within 2x of native | ${x}x | $(verdict "$x" 2) |"
    done
  fi
  while IFS=$'\t' read -r program small large; do
    growth=$((large - small))
    echo "| $program peak RSS within 1 MB on ${MEM_SMALL_MB:-5} MB vs ${MEM_LARGE_MB:-500} MB | $small kB vs $large kB ($growth kB) | $(verdict "$growth" 1024) |"
  done <"$memory_summary"
} >"$report"

# Keep only the generated source list (reused by the next run with the same
# LINES and SEED) and the timing exports.
rm -rf "$strace_dir" "$wine_dir"
rm -f "$arrange_dir"/{file_arranged.txt,awk_arranged.txt,copy.txt} \
  "$search_dir"/{file_arranged.txt,results.txt,expected.txt,copy.txt} \
  "$unicode_dir"/{file_arranged.txt,results.txt,expected.txt,copy.txt}

mkdir -p "$(dirname "$results")"
cp "$report" "$results"
echo
cat "$report"
echo
echo "Saved to $results"
