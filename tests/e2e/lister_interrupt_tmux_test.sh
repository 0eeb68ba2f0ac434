#!/usr/bin/env bash
# The lister stopped by Ctrl+C in a real terminal (tmux; under wine, the
# console wine gives it there): the old lists stay as they were, the partial
# ones are taken away, and it says so and exits with 1. Before that, its
# progress line shows names with "?" for what would act on the terminal.
#
# Usage: lister_interrupt_tmux_test.sh <lister> [runner...]
#   runner: what runs the lister, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
lister=$1
shift
runner=("$@")

scratch=$(mktemp -d)
# The tree in memory where there is a tmpfs: tens of thousands of folders
# come and go there in a second, on a disk it may take half a minute.
tree_scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
socket="lister-test-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch" "$tree_scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -p -t lister >&2 2>/dev/null || true
  exit 1
}

# A tree large enough that the walk is still going when Ctrl+C arrives. Its
# folders' names hold what would act on a terminal (set its title, turn the
# text around; under wine, whose names take no control bytes, only the
# latter): the progress line shows them as "?".
tree=$tree_scratch/tree
mkdir -p "$tree"
if [ "${#runner[@]}" -eq 0 ]; then
  leaf=$'t\e]2;LISTED\a\u202egpj'
  shown_leaf='t?]2;LISTED??gpj'
else
  leaf=$'t\u202egpj'
  shown_leaf='t?gpj'
fi
(cd "$tree" && for top in $(seq 200); do mkdir -p "$top"/{1..200}"$leaf"; done)
if [ "${#runner[@]}" -eq 0 ]; then
  argument="$tree=C:\\"
else
  argument="Z:${tree//\//\\}"
fi
work=$scratch/work
mkdir -p "$work"
printf 'old list\n' >"$work/file.txt"
printf 'old arranged\n' >"$work/file_arranged.txt"

cat >"$scratch/run.sh" <<SCRIPT
cd '$work'
$(printf '%q ' "${runner[@]}" "$lister" "$argument")
echo \$? >'$scratch/exit_code'
touch '$scratch/done'
sleep 60
SCRIPT
tmux -L "$socket" -f /dev/null new-session -d -s lister -x 100 -y 10 "bash '$scratch/run.sh'"

# Ctrl+C once the walk has begun: its partial list exists.
for _ in $(seq 600); do
  [ -e "$work/file.txt.partial" ] || [ -e "$scratch/done" ] && break
  sleep 0.05
done
[ -e "$work/file.txt.partial" ] || fail "the lister never started its lists"
# The progress line is erased before each new one: it is looked at until
# one shows such a folder.
leaf_shown=
for _ in $(seq 600); do
  [ -e "$scratch/done" ] && break
  tmux -L "$socket" capture-pane -p -t lister | grep -qF -- "$shown_leaf" && leaf_shown=1 && break
  sleep 0.05
done
[ -n "$leaf_shown" ] || fail "the progress line never showed a folder as '$shown_leaf'"
[ "$(tmux -L "$socket" display-message -p -t lister '#{pane_title}')" != LISTED ] ||
  fail "a folder's name set the terminal's title"
tmux -L "$socket" send-keys -t lister C-c
# A console of its own (wine gives one) waits for Enter before it closes.
for _ in $(seq 600); do
  [ -e "$scratch/done" ] && break
  if tmux -L "$socket" capture-pane -p -t lister | grep -q "Press Enter to close"; then
    tmux -L "$socket" send-keys -t lister Enter
  fi
  sleep 0.1
done
[ -e "$scratch/done" ] || fail "the lister did not end after Ctrl+C"

code=$(cat "$scratch/exit_code")
[ "$code" != 0 ] || fail "the lister finished before Ctrl+C reached it: the tree is too small here"
[ "$code" = 1 ] || fail "exit code $code after Ctrl+C, not 1"
[ "$(cat "$work/file.txt")" = "old list" ] || fail "file.txt changed"
[ "$(cat "$work/file_arranged.txt")" = "old arranged" ] || fail "file_arranged.txt changed"
leftover=$(ls "$work" | grep -v -x -e file.txt -e file_arranged.txt || true)
[ -z "$leftover" ] || fail "left behind: $leftover"
tmux -L "$socket" capture-pane -p -t lister | grep -q "interrupted" || fail "no word of the interruption"
echo "Ctrl+C left the old lists as they were; the progress showed the names with ? for their controls"
