#!/usr/bin/env bash
# Checks that the arranger and the searcher stream their lists: their peak
# resident memory on a large generated list stays within a few MB of what they
# need for a small one. Prints a markdown section; the data lives in a scratch
# folder that is deleted afterwards.
#
# Usage: bench/memory_stream.sh [SMALL_MB [LARGE_MB]]   (defaults: 2 and 2000,
#        sizes of the source list "file.txt" in 10^6 bytes)
# Environment: SEED [1], BUILD_DIR [build/bench], SKIP_BUILD [0],
#   TMPDIR [/tmp]  the scratch folder is made in it,
#   MEMORY_SUMMARY  a file that receives "program<TAB>small kB<TAB>large kB" lines,
#   QUERY_RARE [passport]  the searcher runs with it and with the empty query
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

small_mb=${1:-2}
large_mb=${2:-2000}
seed=${SEED:-1}
build_dir=$(realpath -m "${BUILD_DIR:-build/bench}")
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (run scripts/install-deps.sh bench)" >&2; exit 2; }

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  [ -f "$build_dir/CMakeCache.txt" ] || cmake --preset default -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j2 --target arranger searcher make_path_list >&2
fi
arranger=$build_dir/arranger/arranger
searcher=$build_dir/searcher/searcher
generator=$build_dir/bench/make_path_list

work=$(mktemp -d "${TMPDIR:-/tmp}/toolkit-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The generator's source lines average about 66 bytes with their line feed.
bytes_per_line=66

# Peak resident set size in kB of a command run in the current folder.
peak_rss_kb() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
}

declare -A rss size
for list in small large; do
  megabytes=$small_mb
  [ "$list" = large ] && megabytes=$large_mb
  dir=$work/$list
  mkdir -p "$dir"
  echo "generating a $megabytes MB list" >&2
  "$generator" $((megabytes * 1000000 / bytes_per_line)) "$seed" "$dir/file.txt"
  cd "$dir"
  echo "arranging it" >&2
  rss[arranger,$list]=$(peak_rss_kb "$arranger")
  size[source,$list]=$(stat -c %s file.txt)
  size[arranged,$list]=$(stat -c %s file_arranged.txt)
  rm file.txt  # the searcher needs only the arranged list
  printf '%s\n' "${QUERY_RARE-passport}" >searchquery.txt
  rss[searcher-rare,$list]=$(peak_rss_kb "$searcher")
  printf '\n' >searchquery.txt
  echo "searching it" >&2
  rss[searcher-empty,$list]=$(peak_rss_kb "$searcher")
  rm -f results.txt file_arranged.txt
  cd "$repo"
done

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }

echo "## Peak resident memory, small vs large list"
echo
echo "Lists: file.txt $(mb "${size[source,small]}") MB / $(mb "${size[source,large]}") MB," \
  "file_arranged.txt $(mb "${size[arranged,small]}") MB / $(mb "${size[arranged,large]}") MB" \
  "(/usr/bin/time -v, maximum resident set size)."
echo
echo "| program | small list kB | large list kB | growth kB |"
echo "|---|---:|---:|---:|"
for program in arranger searcher-rare searcher-empty; do
  small=${rss[$program,small]}
  large=${rss[$program,large]}
  echo "| ${program/-/, query } | $small | $large | $((large - small)) |"
done

if [ -n "${MEMORY_SUMMARY:-}" ]; then
  # The searcher counts with the larger figure of its two queries.
  larger() { echo $(($1 > $2 ? $1 : $2)); }
  {
    printf 'arranger\t%s\t%s\n' "${rss[arranger,small]}" "${rss[arranger,large]}"
    printf 'searcher\t%s\t%s\n' \
      "$(larger "${rss[searcher-rare,small]}" "${rss[searcher-empty,small]}")" \
      "$(larger "${rss[searcher-rare,large]}" "${rss[searcher-empty,large]}")"
  } >"$MEMORY_SUMMARY"
fi
