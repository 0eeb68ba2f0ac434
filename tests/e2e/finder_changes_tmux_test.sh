#!/usr/bin/env bash
# The finder following a keeper's change log in a real terminal: tmux runs
# it on a list with a log beside it, and lines appended to the log from
# outside show in the typed query's answer within about a second: a file
# created shows, a file deleted goes. While a process holds the list's lock
# the count line says the list is kept current. Enter writes the answer as
# shown.
#
# Usage: finder_changes_tmux_test.sh <finder> [runner...]
#   runner: what runs the finder, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
finder=$1
shift
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

list=$scratch/list
mkdir "$list"
printf '%s\n' 'a.txt|C:\d\a.txt' 'report.doc|C:\d\report.doc' 'gone.txt|C:\d\gone.txt' \
  >"$list/file_arranged.txt"
touch -d @1797000000 "$list/file_arranged.txt"
ticks=$((1797000000 * 10000000))
printf 'lister changes 1 %s %s 42\n' "$(stat -c %s "$list/file_arranged.txt")" "$ticks" \
  >"$list/file_arranged.changes"

cat >"$scratch/run.sh" <<SCRIPT
cd '$list'
$(printf '%q ' "${runner[@]}" "$finder") >'$scratch/chosen.txt'
echo \$? >'$scratch/exit_code'
touch '$scratch/done'
sleep 60
SCRIPT
socket="finder-changes-test-$$"
tmux -L "$socket" -f /dev/null new-session -d -s finder -x 120 -y 10 "bash '$scratch/run.sh'"
waits_for " of 3"
waits_for "list of"
keys t x t
waits_for "2 of 3"

# A file created: a record appended from outside, shown within a second.
printf '+123 %s new.txt|C:\\d\\new.txt\r\n' "$ticks" >>"$list/file_arranged.changes"
shows_within 'C:\d\new.txt' 12
waits_for "3 of 4"
echo "A created file shows in the typed query's answer within a second"

# One that does not match the query: not shown, but counted among the entries;
# one deleted is no longer counted.
printf '+1 %s photo.jpg|C:\\d\\photo.jpg\n' "$ticks" >>"$list/file_arranged.changes"
shows_within "3 of 5" 12
screen | grep -qF 'photo.jpg' && fail "a file the query does not match is shown"

# A file deleted: gone from the answer within a second.
printf -- '-gone.txt|C:\\d\\gone.txt\n' >>"$list/file_arranged.changes"
leaves_within 'C:\d\gone.txt' 12
waits_for "2 of 4"
echo "A deleted file leaves the answer within a second"

# A keeper holds the lock (natively, where flock is the lock's way).
if [ "${#runner[@]}" = 0 ] && command -v flock >/dev/null; then
  flock --no-fork "$list/file_arranged.lock" sleep 30 &
  holder=$!
  shows_within "list kept current" 12
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  leaves_within "list kept current" 12
  waits_for "list of"
  echo "The count line says when a keeper keeps the list current"
fi

# Sorted by name, a file created before the selected one: the selection
# stays on its path.
keys F6 Down
waits_for "by name, A to Z"
screen | grep -qF '> C:\d\new.txt' || fail "new.txt is not selected"
printf '+1 %s b.txt|C:\\d\\b.txt\n' "$ticks" >>"$list/file_arranged.changes"
shows_within 'C:\d\b.txt' 12
waits_for "3 of 5"
for _ in $(seq 20); do
  screen | grep -qF '> C:\d\new.txt' && break
  sleep 0.1
done
screen | grep -qF '> C:\d\new.txt' || fail "the selection left new.txt when b.txt came before it"
echo "The selection stays on its path when a file comes before it"

keys Enter
ends_with 0
[ "$(tr -d '\r' <"$list/results.txt")" = "$(printf '%s\n' 'C:\d\a.txt' 'C:\d\new.txt' 'C:\d\b.txt')" ] ||
  fail "results.txt: '$(cat "$list/results.txt")'"
[ "$(tr -d '\r' <"$scratch/chosen.txt")" = 'C:\d\new.txt' ] ||
  fail "printed '$(cat "$scratch/chosen.txt")'"
echo "Enter writes the answer as shown, the changes applied"
