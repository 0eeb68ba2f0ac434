#!/usr/bin/env bash
# The lister stopped by Ctrl+C in a real terminal (tmux; under wine, the
# console wine gives it there): the old lists stay as they were, the partial
# ones are taken away, and it says so and exits with 1. Its progress line
# shows names with "?" for what would act on the terminal. Natively also
# while a reader waits on a folder that never answers: the first Ctrl+C
# cannot end the walk, the second ends the lister at once, just as cleanly.
#
# Usage: lister_interrupt_tmux_test.sh <lister> <hung_folder_shim|-> [runner...]
#   hung_folder_shim: the library that makes a folder named "hung" never
#   answer and others slow to open (preloaded), or - where there is none
#   (Windows).
#   runner: what runs the lister, e.g. cmake/wine-run.sh <prefix>.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
lister=$1
shim=$2
shift 2
runner=("$@")

scratch=$(mktemp -d)
# The tree in memory where there is a tmpfs: tens of thousands of folders
# come and go there in a second, on a disk it may take half a minute.
tree_scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
# Each run of the lister gets a tmux server of its own: a new server on the
# socket of one just killed may find it still going away.
socket_base="lister-test-$$"
runs=0
socket=$socket_base-0
trap 'for n in $(seq 0 "$runs"); do tmux -L "$socket_base-$n" kill-server 2>/dev/null || true; done
      rm -rf "$scratch" "$tree_scratch"' EXIT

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
work=$scratch/work

# The argument that lists folder $1 as C:\ (its own name under wine).
argument_for() {
  if [ "${#runner[@]}" -eq 0 ]; then
    printf '%s' "$1=C:\\"
  else
    printf '%s' "Z:${1//\//\\}"
  fi
}

# Starts the lister on folder $1 in $work, over old lists, with the
# environment assignments that follow.
start_lister() {
  local folder=$1
  shift
  rm -rf "$work" "$scratch/done" "$scratch/exit_code"
  mkdir -p "$work"
  printf 'old list\n' >"$work/file.txt"
  printf 'old arranged\n' >"$work/file_arranged.txt"
  cat >"$scratch/run.sh" <<SCRIPT
cd '$work'
$(printf '%q ' env "$@" "${runner[@]}" "$lister" "$(argument_for "$folder")")
echo \$? >'$scratch/exit_code'
touch '$scratch/done'
sleep 60
SCRIPT
  tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket=$socket_base-$runs
  tmux -L "$socket" -f /dev/null new-session -d -s lister -x 100 -y 10 "bash '$scratch/run.sh'"
  # Ctrl+C once the walk has begun: its partial list exists.
  for _ in $(seq 600); do
    [ -e "$work/file.txt.partial" ] || [ -e "$scratch/done" ] && break
    sleep 0.05
  done
  [ -e "$work/file.txt.partial" ] || fail "the lister never started its lists"
}

# Waits up to $1 tenths of a second for the lister to end; a console of its
# own (wine gives one) waits for Enter before it closes.
wait_for_end() {
  for _ in $(seq "$1"); do
    [ -e "$scratch/done" ] && return 0
    if tmux -L "$socket" capture-pane -p -t lister | grep -q "Press Enter to close"; then
      tmux -L "$socket" send-keys -t lister Enter
    fi
    sleep 0.1
  done
  return 1
}

# The lister ended with 1, said it was interrupted, and left the old lists
# and nothing else.
check_interrupted() {
  local code
  code=$(cat "$scratch/exit_code")
  [ "$code" != 0 ] || fail "the lister finished before Ctrl+C reached it: the tree is too small here"
  [ "$code" = 1 ] || fail "exit code $code after Ctrl+C, not 1"
  [ "$(cat "$work/file.txt")" = "old list" ] || fail "file.txt changed"
  [ "$(cat "$work/file_arranged.txt")" = "old arranged" ] || fail "file_arranged.txt changed"
  leftover=$(ls "$work" | grep -v -x -e file.txt -e file_arranged.txt || true)
  [ -z "$leftover" ] || fail "left behind: $leftover"
  tmux -L "$socket" capture-pane -p -t lister | grep -q "interrupted" || fail "no word of the interruption"
}

# Natively the walk is slowed down, so that Ctrl+C comes before its end
# however fast the disk: every folder takes a millisecond to open.
if [ "$shim" != - ]; then
  start_lister "$tree" LD_PRELOAD="$shim" SLOW_OPEN_MS=1 ASAN_OPTIONS=verify_asan_link_order=0
else
  start_lister "$tree"
fi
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
wait_for_end 600 || fail "the lister did not end after Ctrl+C"
check_interrupted
echo "Ctrl+C left the old lists as they were; the progress showed the names with ? for their controls"

[ "$shim" != - ] || exit 0
# A folder that never answers, between folders that do: its reader waits
# for good, and so would the end of the walk.
hung_tree=$tree_scratch/hung_tree
mkdir -p "$hung_tree"/{a,hung,z}
start_lister "$hung_tree" LD_PRELOAD="$shim" ASAN_OPTIONS=verify_asan_link_order=0
tmux -L "$socket" send-keys -t lister C-c
sleep 1
tmux -L "$socket" send-keys -t lister C-c
wait_for_end 100 || fail "the lister did not end at once on a second Ctrl+C while a folder hung"
check_interrupted
echo "a second Ctrl+C ended the lister at once while a folder hung, the old lists as they were"
