#!/usr/bin/env bash
# The keeper as a user runs it, natively or, in the Windows build, under wine
# (which gives it a real console): `lister --watch` in one tmux window and
# the finder in another, the tree changed from outside. After each kind of
# change settles, the kept lists are byte for byte a fresh `lister` run's
# (the details from their records on: their header holds the list's write
# time); a file created shows in the finder's typed query within a second
# and a file deleted goes; Ctrl+C ends the keeper, whole lists left and its
# lock taken away.
#
# Usage: keeper_tmux_test.sh <lister> <finder> [runner...]
#   runner: what runs the programs, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
lister=$1
finder=$2
shift 2
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

tree=$scratch/tree
kept=$scratch/kept
fresh=$scratch/fresh
mkdir -p "$tree/docs/old" "$tree/photos" "$tree/gone root" "$kept" "$fresh"
printf 'x' >"$tree/docs/report.txt"
printf 'xy' >"$tree/docs/old/notes.txt"
printf 'xyz' >"$tree/photos/Beach.jpg"
printf 'x' >"$tree/gone root/a.txt"

# The roots as each system's lister takes them.
if [ "${#runner[@]}" = 0 ]; then
  root_of() { printf '%s=C:\\%s' "$tree/$1" "$1"; }
else
  root_of() { local path="$tree/$1"; printf 'Z:%s' "${path//\//\\}"; }
fi

# fresh_lists <root...>: a lister run of them, into $fresh.
fresh_lists() {
  (cd "$fresh" && "${runner[@]}" "$lister" "$@" </dev/null >/dev/null 2>&1) ||
    fail "a fresh lister run of $* failed"
}

same_lists() {
  cmp -s "$kept/file.txt" "$fresh/file.txt" &&
    cmp -s "$kept/file_arranged.txt" "$fresh/file_arranged.txt" &&
    cmp -s <(tail -c +65 "$kept/file_arranged.details") <(tail -c +65 "$fresh/file_arranged.details")
}

# settles <what> <root...>: within 15 s the kept lists are a fresh run's of
# the roots.
settles() {
  local what=$1
  shift
  for _ in $(seq 30); do
    sleep 0.5
    fresh_lists "$@"
    same_lists && { echo "$what: the kept lists are a fresh run's"; return 0; }
  done
  diff <(tr -d '\r' <"$kept/file_arranged.txt") <(tr -d '\r' <"$fresh/file_arranged.txt") >&2 || true
  fail "$what: the kept lists never became a fresh run's"
}

socket="keeper-test-$$"
roots=("$(root_of docs)" "$(root_of photos)" "$(root_of 'gone root')")
cat >"$scratch/keeper.sh" <<SCRIPT
cd '$kept'
$(printf '%q ' "${runner[@]}" "$lister" --watch "${roots[@]}")
echo "keeper ended: \$?"
sleep 60
SCRIPT
tmux -L "$socket" -f /dev/null new-session -d -s keeper -x 120 -y 10 "bash '$scratch/keeper.sh'"
for _ in $(seq 600); do
  [ -f "$kept/file_arranged.changes" ] && break
  sleep 0.1
done
[ -f "$kept/file_arranged.changes" ] || fail "the keeper wrote no change log"
[ -f "$kept/file_arranged.lock" ] || fail "the keeper holds no lock"
settles "the first listing" "${roots[@]}"

cat >"$scratch/finder.sh" <<SCRIPT
cd '$kept'
$(printf '%q ' "${runner[@]}" "$finder")
sleep 60
SCRIPT
tmux -L "$socket" new-window -d -n finder "bash '$scratch/finder.sh'"
waits_for "list kept current"
keys p r o b e
waits_for "0 of"

# The finder follows within a second.
printf 'x' >"$tree/docs/old/probe.txt"
shows_within 'probe.txt' 10
rm "$tree/docs/old/probe.txt"
leaves_within 'probe.txt' 10
echo "The finder shows a created file and drops a deleted one within a second"

# Every kind of change, each settled into lists a fresh run writes.
printf 'new' >"$tree/docs/created.txt"
settles "a file created" "${roots[@]}"
rm "$tree/docs/report.txt"
settles "a file deleted" "${roots[@]}"
mv "$tree/docs/created.txt" "$tree/docs/renamed.txt"
settles "a file renamed" "${roots[@]}"
mv "$tree/photos/Beach.jpg" "$tree/photos/beach.jpg"
settles "a case-only rename" "${roots[@]}"
mv "$tree/docs/old" "$tree/docs/older"
settles "a folder with a subtree renamed" "${roots[@]}"
mv "$tree/docs/renamed.txt" "$tree/photos/"
settles "a file moved between folders" "${roots[@]}"
printf 'longer now' >"$tree/photos/renamed.txt"
settles "a file written" "${roots[@]}"
mkdir -p "$tree/docs/a/b/c" && for name in 1 2 3; do printf 'x' >"$tree/docs/a/b/c/$name.txt"; done
printf 'x' >"$tree/docs/a/b/side.txt"
settles "mkdir -p with files at once" "${roots[@]}"
rm -r "$tree/gone root"
settles "a listed folder removed" "$(root_of docs)" "$(root_of photos)"

tmux -L "$socket" send-keys -t finder Escape
tmux -L "$socket" send-keys -t keeper C-c
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t keeper | grep -qF "keeper ended" && break
  sleep 0.1
done
tmux -L "$socket" capture-pane -p -t keeper | grep -qF "stopped; the lists are whole" ||
  fail "Ctrl+C did not stop the keeper as it says"
[ ! -e "$kept/file_arranged.lock" ] || fail "the lock was left behind"
same_lists || fail "the lists left are not a fresh run's"
echo "Ctrl+C ends the keeper, whole lists left and its lock taken away"
