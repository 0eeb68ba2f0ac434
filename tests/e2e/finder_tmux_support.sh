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
