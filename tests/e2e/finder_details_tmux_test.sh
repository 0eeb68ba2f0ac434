#!/usr/bin/env bash
# The finder's sizes, dates and orders in a real terminal: tmux runs it on a
# list with a details file beside it. In 200 columns each row shows its size
# and date at its right; in 80 the paths alone. F7 sorts by size, biggest
# first, and again smallest first (unknown sizes last both ways), F9 goes
# back to list order, F8 sorts by date and F6 by name; the count line names
# the order. A filter narrows the matches, and Enter writes them in list order
# whatever the order shown.
#
# Usage: finder_details_tmux_test.sh <finder> [runner...]
#   runner: what runs the finder, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
finder=$1
shift
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

# row <n>: the screen's row n (from 1), without the blanks at its end.
row() { screen | sed -n "$1p" | sed 's/ *$//'; }

# first_path_is <path>: the first row of matches shows it.
first_path_is() {
  for _ in $(seq 100); do
    row 3 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the first match is not '$1'"
}

# le64 <number>: the number as eight little-endian bytes.
le64() {
  local value=$1 i
  for i in 0 1 2 3 4 5 6 7; do
    printf "\\x$(printf %02x $(((value >> (8 * i)) & 255)))"
  done
}

# A list of five lines, one of them without a path, and its details: the
# list's write time set to a whole second, which the header holds in ticks.
make_list_with_details() {
  printf '%s\n' 'a.txt|C:\d\a.txt' 'big.iso|C:\d\big.iso' 'no path here' \
    'docs|C:\d\docs' 'unknown.txt|C:\d\unknown.txt' >"$1/file_arranged.txt"
  touch -d @1797000000 "$1/file_arranged.txt"
  local size
  size=$(stat -c %s "$1/file_arranged.txt")
  local minute=$((1797000000 * 10000000))  # 2026-12-11 14:40 UTC
  local folder=$((1 << 63)) unknown=$((1 << 62))
  {
    printf 'DETAILS1'
    le64 5
    le64 "$size"
    le64 "$minute"
    head -c 32 /dev/zero
    le64 4300; le64 $((minute + 3 * 864000000000))             # a.txt: 4.2 KB, three days on
    le64 $((13 * 1048576)); le64 $((minute + 864000000000))    # big.iso: 13 MB, a day on
    le64 "$unknown"; le64 0                                    # the line without a path
    le64 $((folder | 20000)); le64 $((minute + 2 * 864000000000))  # docs: 20 KB in all
    le64 "$unknown"; le64 0                                    # unknown.txt
  } >"$1/file_arranged.details"
}

# start <folder> <columns>: the finder in <folder> in a window that wide,
# in UTC, until its count line of the whole list.
start() {
  cat >"$scratch/run.sh" <<SCRIPT
cd '$1'
export TZ=UTC
$(printf '%q ' "${runner[@]}" "$finder") >'$scratch/chosen.txt'
echo \$? >'$scratch/exit_code'
touch '$scratch/done'
sleep 60
SCRIPT
  rm -f "$scratch/done"
  [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="finder-details-test-$$-$runs"
  tmux -L "$socket" -f /dev/null new-session -d -s finder -x "$2" -y 10 "bash '$scratch/run.sh'"
  waits_for " of 4"
}

list=$scratch/list
mkdir "$list"
make_list_with_details "$list"

# 200 columns: sizes and dates at the right, right-aligned; unknown blank.
start "$list" 200
waits_for 'C:\d\a.txt'
line=$(row 3)
[ "${#line}" = 200 ] || fail "the row of a.txt is ${#line} columns wide, not 200: '$line'"
[ "${line: -27}" = '   4.2 KB  2026-12-14 14:40' ] || fail "a.txt's details: '${line: -27}'"
line=$(row 5)
[ "${line: -27}" = '    20 KB  2026-12-13 14:40' ] || fail "docs' details: '${line: -27}'"
[ "$(row 6)" = '  C:\d\unknown.txt' ] || fail "unknown.txt's row: '$(row 6)'"
echo "200 columns: sizes and dates at the right, unknown blank"

# F7: by size, biggest first; again: smallest first; unknown last both ways.
keys F7
waits_for "4 of 4, by size, biggest first"
first_path_is 'C:\d\big.iso'
[ "$(row 6)" = '  C:\d\unknown.txt' ] || fail "unknown.txt is not last by size: '$(row 6)'"
keys F7
waits_for "4 of 4, by size, smallest first"
first_path_is 'C:\d\a.txt'
row 5 | grep -qF 'C:\d\big.iso' || fail "big.iso is not third, smallest first: '$(row 5)'"
[ "$(row 6)" = '  C:\d\unknown.txt' ] || fail "unknown.txt is not last, smallest first"
echo "F7: by size, biggest first, then smallest first"

# F8: newest first; F6: by name; F9: the list's order again.
keys F8
waits_for "by date, newest first"
first_path_is 'C:\d\a.txt'
row 4 | grep -qF 'C:\d\docs' || fail "docs is not second by date: '$(row 4)'"
keys F6
waits_for "by name, A to Z"
keys F6
waits_for "by name, Z to A"
first_path_is 'C:\d\unknown.txt'
keys F9
for _ in $(seq 50); do
  row 2 | grep -qF "by " || break
  sleep 0.1
done
row 2 | grep -qF "by " && fail "the count line still names an order: '$(row 2)'"
first_path_is 'C:\d\a.txt'
echo "F8, F6, F9: by date, by name, back to list order"

# A filter, with an order on: Enter writes the matches in list order.
keys F7 'size:>10kb'
waits_for "2 of 4, by size, biggest first"
first_path_is 'C:\d\big.iso'
keys Enter
ends_with 0
[ "$(tr -d '\r' <"$list/results.txt" | sed 's/^\xEF\xBB\xBF//')" = "$(printf '%s\n' 'C:\d\big.iso' 'C:\d\docs')" ] ||
  fail "results.txt: '$(cat "$list/results.txt")'"
[ "$(tr -d '\r' <"$scratch/chosen.txt")" = 'C:\d\big.iso' ] ||
  fail "printed '$(cat "$scratch/chosen.txt")', not the first path shown"
echo "A filter with an order on: results in list order, the path shown printed"

# 80 columns: the paths alone.
start "$list" 80
waits_for 'C:\d\a.txt'
[ "$(row 3)" = '> C:\d\a.txt' ] || fail "80 columns: '$(row 3)'"
keys F7
waits_for "by size, biggest first"
[ "$(row 3)" = '> C:\d\big.iso' ] || fail "80 columns, by size: '$(row 3)'"
keys Escape
ends_with 1
echo "80 columns: the paths alone, sorted all the same"
