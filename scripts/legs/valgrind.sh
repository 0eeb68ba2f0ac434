#!/usr/bin/env bash
# Both programs under valgrind's memcheck: on the shipped example, on a hostile
# list (NUL bytes, lone CRs, CR LF, runs of '|' and '\', bytes above 127, a long
# line) and on every error path. Fails on any memory error or leak, or on an
# exit code other than 0.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build/valgrind

cmake --preset default -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target arranger searcher
arranger=$root/$build/arranger/arranger
searcher=$root/$build/searcher/searcher

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
log=$scratch/valgrind.log
runs=0

# memcheck <label> <program> [arguments...]: runs the program in $work with
# standard input at its end.
memcheck() {
  local label=$1 program=$2
  shift 2
  if ! (cd "$work" && valgrind -q --error-exitcode=99 --leak-check=full \
    "$program" "$@" </dev/null >"$scratch/stdout" 2>"$log"); then
    cat "$log"
    echo "valgrind: $label FAILED"
    exit 1
  fi
  runs=$((runs + 1))
}

fresh() { rm -rf "$work" && mkdir -p "$work"; }

# The shipped example, arranged and then searched.
fresh
if [ -f examples/file.txt ] && [ -f examples/searchquery.txt ]; then
  cp examples/file.txt examples/searchquery.txt "$work"/
else
  for i in $(seq 1 2000); do printf 'C:\\Users\\u%d\\Documents\\plan %d.txt\r\n' "$i" "$i"; done \
    >"$work/file.txt"
  printf 'plan 1\r\n' >"$work/searchquery.txt"
fi
memcheck "arranger on the example" "$arranger"
memcheck "searcher on the example" "$searcher"

# A hostile list, as the source list, as the arranged list, and through both.
fresh
{
  printf 'C:\\a\\b.txt\r\nC:\\a\rb\\c\rd\n\r\r\r\n\0\0\0\nC:\\x\0\\y\\z\n'
  printf '||||||\n|a|b||c|||\n\\\\\\\\\\\n\\\\|\\\\\n|\\|\\|\\\n\\\n|\n'
  printf 'C:\\\351\311\\\377\376\200.txt\n\351|\351\n'
  printf 'C:\\'
  head -c 2000000 /dev/zero | tr '\0' 'x'
  printf '\\long name\r\n'
  head -c 1000000 /dev/zero | tr '\0' '|'
  printf '\nlast\\line without a break'
} >"$work/file.txt"
printf 'b\n' >"$work/searchquery.txt"
memcheck "arranger on the hostile list" "$arranger"
memcheck "searcher on the arranged hostile list" "$searcher"
cp "$work/file.txt" "$work/file_arranged.txt"
memcheck "searcher on the raw hostile list" "$searcher"
printf '\n' >"$work/searchquery.txt"
memcheck "searcher on the raw hostile list, empty query" "$searcher"
head -c 20000 /dev/zero | tr '\0' 'X' >"$work/searchquery.txt"
memcheck "searcher on the raw hostile list, long query" "$searcher"
printf '*b !x "a|b c" \\a\\|?* \351 x*x*\377\r\n' >"$work/searchquery.txt"
memcheck "searcher --words on the raw hostile list" "$searcher" --words
printf '!e\n' >"$work/searchquery.txt"
memcheck "searcher --words on the raw hostile list, every line judged" "$searcher" --words

# A UTF-16 list (surrogate pairs, unpaired surrogates, a line longer than a
# block, an odd last byte) and a query with a mark, through both programs.
fresh
{
  printf '\377\376C\0:\0\\\0=\330\0\336a\0\r\0\n\0=\330\\\0\0\334|\0\n\0C\0:\0\\\0'
  head -c 600000 /dev/zero | tr '\0' 'x' | sed 's/x/x\n/g' | tr '\n' '\0'
  printf '\\\0y\0z'
} >"$work/file.txt"
printf '\377\376y\0\r\0\n\0' >"$work/searchquery.txt"
memcheck "arranger on a UTF-16 list" "$arranger"
memcheck "searcher on the arranged UTF-16 list" "$searcher"
cp "$work/file.txt" "$work/file_arranged.txt"
memcheck "searcher on the raw UTF-16 list" "$searcher"

# Every error path: missing inputs, folders in place of files, a full device.
fresh
memcheck "arranger without a source list" "$arranger"
memcheck "searcher without a query file" "$searcher"
printf 'b\n' >"$work/searchquery.txt"
memcheck "searcher without an arranged list" "$searcher"
printf 'C:\\a\\b\n' >"$work/file.txt"
mkdir "$work/file_arranged.txt"
memcheck "arranger, arranged list is a folder" "$arranger"
rmdir "$work/file_arranged.txt"
ln -s /dev/full "$work/file_arranged.txt"
memcheck "arranger, arranged list on a full device" "$arranger"
rm "$work/file_arranged.txt"
printf 'b|C:\\a\\b\n' >"$work/file_arranged.txt"
mkdir "$work/results.txt"
memcheck "searcher, result list is a folder" "$searcher"
rmdir "$work/results.txt"
ln -s /dev/full "$work/results.txt"
memcheck "searcher, result list on a full device" "$searcher"

echo "valgrind: $runs runs clean"
