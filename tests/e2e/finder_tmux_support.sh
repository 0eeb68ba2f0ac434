# What the finder's tmux tests share, sourced by each: a scratch folder and a
# tmux server of their own, both gone at exit, and a failure that shows the
# screen. The finder runs in the window named "finder"; `socket` names the
# server of the run in hand.

scratch=$(mktemp -d)
socket=
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
runs=0

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -p -t finder >&2 2>/dev/null || true
  exit 1
}

# screen: what the window shows now.
screen() { tmux -L "$socket" capture-pane -p -t finder 2>/dev/null; }

# waits_for <text>: until the screen shows it (60 s at most: wine may be starting).
waits_for() {
  for _ in $(seq 600); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

# shows_within <text> <tenths>: the screen shows it that soon.
shows_within() {
  for _ in $(seq "$2"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen did not show '$1' within $2 tenths of a second"
}

# leaves_within <text> <tenths>: the screen no longer shows it that soon.
leaves_within() {
  for _ in $(seq "$2"); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen still showed '$1' after $2 tenths of a second"
}

# keys <key...>: sends each, a moment apart.
keys() {
  for each in "$@"; do
    tmux -L "$socket" send-keys -t finder "$each"
    sleep 0.2
  done
}

# ends_with <exit code>: waits for the run's script to note that the finder
# ended ($scratch/done), with that code ($scratch/exit_code).
ends_with() {
  for _ in $(seq 200); do
    [ -f "$scratch/done" ] && break
    sleep 0.1
  done
  [ -f "$scratch/done" ] || fail "the finder did not end"
  [ "$(cat "$scratch/exit_code")" = "$1" ] || fail "exit code $(cat "$scratch/exit_code"), not $1"
}
