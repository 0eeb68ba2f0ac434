#!/usr/bin/env bash
# The finder's offer to make the lists, where a keeper can be started from
# it: on Windows (under wine, which gives each program a real console) K
# starts the lister.exe beside finder.exe as `lister --watch` of the folders
# offered, in a console of its own; the search starts on its lists, the
# count line saying they are kept current, and the keeper goes on, holding
# the lists' lock, after Esc leaves the finder. Ended from outside, it
# leaves nothing running. Without a lister beside it the offer says so and
# K does nothing. Elsewhere the offer names `lister --watch` and K does
# nothing.
#
# Usage: finder_keeper_offer_tmux_test.sh <finder> <lister> [runner...]
#   runner: what runs the programs, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
finder=$1
lister=$2
shift 2
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

# start <folder> <program>: the finder in <folder> in a tmux window; its
# exit code noted as finder_tmux_support.sh reads it.
start() {
  cat >"$scratch/run.sh" <<SCRIPT
cd '$1'
$(printf '%q ' "${runner[@]}" "$2")
echo \$? >'$scratch/exit_code'
touch '$scratch/done'
sleep 60
SCRIPT
  rm -f "$scratch/done"
  [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="finder-keeper-offer-test-$$-$runs"
  tmux -L "$socket" -f /dev/null new-session -d -s finder -x 80 -y 12 "bash '$scratch/run.sh'"
}

if [ ${#runner[@]} -eq 0 ]; then
  empty=$scratch/empty
  mkdir "$empty"
  start "$empty" "$finder"
  waits_for "lister --watch"
  keys K
  sleep 0.5
  screen | grep -qF "is listing" && fail "K started a keeper off Windows"
  keys Escape
  ends_with 2
  [ -z "$(ls -A "$empty")" ] || fail "the offer left files: $(ls -A "$empty")"
  echo "Off Windows: the offer names lister --watch, K does nothing"
  exit 0
fi

# The programs as the zip lays them out, side by side, and a small tree
# standing for the fixed drives, its name with a space and a trailing
# backslash, which the keeper's command line must carry whole.
bin=$scratch/bin
tree="$scratch/my tree"
made=$scratch/made
mkdir -p "$bin" "$tree/sub" "$made"
echo plan >"$tree/sub/plan.txt"
echo readme >"$tree/readme.txt"
cp "$finder" "$bin/finder.exe"
export FINDER_LIST_ROOT="Z:${tree//\//\\}\\"
windows_scratch="Z:${scratch//\//\\}"

# The keepers started from the scratch folder's lister.exe, still running.
# (The text is handed over in the environment: no command line shown by ps
# holds it but theirs.)
keepers() {
  ps -eo pid=,stat=,args= | keeper="$windows_scratch\\bin\\lister.exe" \
    awk 'index($0, ENVIRON["keeper"]) && $2 !~ /^Z/'
}

# Whoever ends the test, no keeper of it is left running.
stop_keepers() {
  local holder
  holder=$({ tr -dc 0-9 <"$made/file_arranged.lock"; } 2>/dev/null || true)
  [ -z "$holder" ] || "${runner[@]}" taskkill /f /pid "$holder" </dev/null >/dev/null 2>&1 || true
}
trap 'stop_keepers; tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Without lister.exe beside it, the offer says so and K does nothing.
start "$made" "$bin/finder.exe"
waits_for "lister.exe is not beside finder.exe"
keys K
sleep 1
[ -z "$(keepers)" ] || fail "K started a keeper with no lister.exe beside the finder"
screen | grep -qF "is listing" && fail "K says a keeper lists with no lister.exe beside the finder"
keys Escape
ends_with 2
[ -z "$(ls -A "$made")" ] || fail "the offer left files: $(ls -A "$made")"
echo "No lister.exe beside the finder: the offer says so, K does nothing"

# K starts the keeper, and the search starts on its lists.
cp "$lister" "$bin/lister.exe"
start "$made" "$bin/finder.exe"
waits_for "Press K to list them and keep them current"
keys K
waits_for " of 3"
waits_for "list kept current"
waits_for 'my tree\sub\plan.txt'
[ -n "$(keepers)" ] || fail "no lister.exe process after K"
printf '\xEF\xBB\xBF%s\\readme.txt\r\n%s\\sub\r\n%s\\sub\\plan.txt\r\n' \
  "${FINDER_LIST_ROOT%\\}" "${FINDER_LIST_ROOT%\\}" "${FINDER_LIST_ROOT%\\}" >"$scratch/file.expected"
cmp "$made/file.txt" "$scratch/file.expected" || fail "file.txt made by the keeper: $(cat -A "$made/file.txt")"
echo "K: the keeper lists the folder offered and the search starts, its count line saying kept"

# Esc leaves the finder; the keeper goes on and holds the lists' lock, so a
# plain lister run there refuses.
keys Escape
ends_with 1
sleep 1
[ -n "$(keepers)" ] || fail "the keeper ended with the finder"
refused=$(cd "$made" && "${runner[@]}" "$lister" "${FINDER_LIST_ROOT%\\}" </dev/null 2>&1 >/dev/null || true)
grep -qF "kept by lister --watch, process" <<<"$refused" ||
  fail "a lister run beside the keeper said: $refused"
echo "Esc: the finder leaves, the keeper goes on holding the lock"

# The keeper stopped from outside leaves nothing running.
stop_keepers
for _ in $(seq 100); do
  [ -z "$(keepers)" ] && break
  sleep 0.1
done
[ -z "$(keepers)" ] || fail "still running after taskkill: $(keepers)"
(cd "$made" && "${runner[@]}" "$lister" "${FINDER_LIST_ROOT%\\}" </dev/null >/dev/null 2>&1) ||
  fail "the lock was still held after the keeper ended"
echo "The keeper stopped: nothing left running, the lock free"

# A keeper that ends before it writes the lists (its folder is not there;
# its own window then waits for Enter, which no one presses here, so it is
# ended from outside): the finder says the lists could not be made.
failed=$scratch/failed
mkdir "$failed"
export FINDER_LIST_ROOT="$windows_scratch\\not there"
start "$failed" "$bin/finder.exe"
waits_for "Press K to list them and keep them current"
keys K
waits_for "is listing"
for _ in $(seq 100); do
  [ -n "$(keepers)" ] && break
  sleep 0.1
done
[ -n "$(keepers)" ] || fail "no lister.exe process after K"
kill $(keepers | awk '{print $1}')
waits_for "lister --watch ended before it wrote the lists"
keys Escape
ends_with 2
[ ! -e "$failed/file_arranged.txt" ] || fail "a list was made of a folder that is not there"
echo "A keeper that ends first: the finder says the lists could not be made"
