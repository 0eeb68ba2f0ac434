#!/usr/bin/env bash
# Every way out of the finder gives the terminal back: each signal whose
# default action ends it (a fault among them, the real-time ones too) leaves
# the terminal's settings as they were before it started and ends it with
# the signal's usual status; Ctrl+Z gives the terminal back while it is
# stopped (settings as before, the main screen) and `fg` brings its view
# back at once, still working, as does `bg` then `fg`; `kill %1` after
# Ctrl+Z or after `bg` ends it with the usual status and the terminal as
# before, time after time. abort(), an exception that escapes main or
# another thread and a stack overflow, tried with a probe that takes the
# terminal as the finder does, give it back as well. tmux runs
# each in a window of its own; a plain script in that window, not an
# interactive shell, records the settings, so that no shell puts them back.
#
# Usage: finder_exit_tmux_test.sh <finder> <probe> [runner...]
#   probe: terminal_exit_probe, built beside the tests.
#   runner: what runs the programs, e.g. cmake/wine-run.sh <prefix> for the
#   Windows build. Under wine, wine's own console holds the terminal: the
#   ending signals are tried for the terminal's settings afterwards, the
#   probe's ways out for the console modes, read by another program in the
#   same console before and after; Ctrl+Z is a key there, not tried.
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
finder=$(realpath "$1")
probe=$(realpath "$2")
shift 2
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

# waits_for_file <file>: 60 s at most.
waits_for_file() {
  for _ in $(seq 600); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  fail "no $1"
}

# alternate_screen: 1 while the window shows the alternate screen, else 0.
alternate_screen() { tmux -L "$socket" display-message -p -t finder '#{alternate_on}'; }

# same_settings <label> <before> <after>
same_settings() {
  cmp -s "$2" "$3" || fail "$1: terminal settings $(cat "$3"), before: $(cat "$2")"
}

folder=$scratch/list
mkdir "$folder"
printf 'notes.txt|C:\\Users\\anna\\notes.txt\nPlan 2024.xlsx|C:\\Users\\anna\\Plan 2024.xlsx\n'\
'planet.png|C:\\Pictures\\planet.png\nreadme|C:\\readme\n' >"$folder/file_arranged.txt"
finder_command=$(printf '%q ' "${runner[@]}" "$finder")
# Under wine the terminal is held by wine's console, a process of its own
# that gives it back a moment after the program has ended: the script waits
# for that (5 s at most) before it reads the settings after.
settle=
[ ${#runner[@]} -eq 0 ] ||
  settle="for _ in \$(seq 50); do [ \"\$(stty -g)\" = \"\$(cat '$scratch/stty.before')\" ] && break; sleep 0.1; done"

# run_in_window <script lines>: runs the script in a new tmux window (its
# own server, so that one still going away takes no other run with it).
run_in_window() {
  printf '%s\n' "cd '$folder'" "ulimit -c 0" "$1" "sleep 60" >"$scratch/run.sh"
  rm -f "$scratch"/{done,stopped,resume,exit_code,stty.*} "$folder"/modes.*
  [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="finder-exit-test-$$-$runs"
  tmux -L "$socket" -f /dev/null new-session -d -s finder -x 80 -y 12 "bash '$scratch/run.sh'"
}

# start <script lines>: runs the script and waits for the finder's view.
start() {
  run_in_window "$1"
  waits_for " of 4"
}

# The finder's own process: the one child of the window's shell.
finder_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$socket" display-message -p -t finder '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# A signal that ends the finder while it shows its view, and the status the
# shell sees: 128 and the signal's number, as without the finder's handlers.
# Under wine the signal reaches wine's own process, which ends as wine
# decides (SIGINT becomes Ctrl+C, which the finder takes as its key); what
# is checked there is the terminal afterwards (wine's console gives it back,
# the program's handlers are not reached by a Unix signal). SIGQUIT is left
# out there: wine ends only the thread that takes it, which may be one of the
# finder's idle workers.
signals=(BUS SEGV ABRT TERM HUP INT QUIT FPE ILL USR1 USR2 ALRM XCPU XFSZ VTALRM PROF SYS TRAP
  PWR STKFLT PIPE IO)
# The real-time signals: both ends of the range and one between.
rt_first=$(kill -l RTMIN) rt_last=$(kill -l RTMAX)
for number in "$rt_first" $(((rt_first + rt_last) / 2)) "$rt_last"; do
  signals+=("$(kill -l "$number")")
done
[ ${#runner[@]} -eq 0 ] || signals=(ABRT SEGV INT TERM HUP)
for signal in "${signals[@]}"; do
  start "stty -g >'$scratch/stty.before'
$finder_command >'$scratch/chosen.txt'
echo \$? >'$scratch/exit_code'
$settle
stty -g >'$scratch/stty.after'
touch '$scratch/done'"
  tmux -L "$socket" send-keys -t finder pla
  waits_for "2 of 4"
  if [ ${#runner[@]} -eq 0 ] && [ "$signal" = BUS ]; then
    # The raw mode itself: Ctrl+C and Ctrl+\ are bytes, Ctrl+Z alone sends a
    # signal; without IEXTEN, Ctrl+O and Ctrl+V are bytes too.
    raw=$(stty -F "$(tmux -L "$socket" display-message -p -t finder '#{pane_tty}')" -a)
    for setting in -icanon -echo isig -iexten 'intr = <undef>' 'quit = <undef>' 'susp = ^Z'; do
      grep -qwF -- "$setting" <<<"$raw" || fail "raw mode without '$setting': $raw"
    done
  fi
  pid=$(finder_pid)
  [ -n "$pid" ] || fail "kill -$signal: no finder process"
  kill -s "$signal" "$pid"
  waits_for_file "$scratch/done"
  same_settings "after kill -$signal" "$scratch/stty.before" "$scratch/stty.after"
  [ "$(alternate_screen)" = 0 ] || fail "kill -$signal: the alternate screen is still shown"
  if [ ${#runner[@]} -eq 0 ]; then
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$scratch/exit_code")" = "$expected" ] ||
      fail "kill -$signal: exit status $(cat "$scratch/exit_code"), not $expected"
  fi
  echo "kill -$signal: the terminal as before, exit status $(cat "$scratch/exit_code")"
done

# abort(), exceptions that nobody catches and, natively, a stack overflow
# (its fault handled on a stack of its own). Natively the shell sees the
# status of SIGABRT, of SIGSEGV for the overflow; under wine the runtime's
# exit code 3.
ways=(abort throw thread-throw)
[ ${#runner[@]} -ne 0 ] || ways+=(overflow)
for way in "${ways[@]}"; do
  if [ ${#runner[@]} -eq 0 ]; then
    run_in_window "stty -g >'$scratch/stty.before'
'$probe' $way
echo \$? >'$scratch/exit_code'
stty -g >'$scratch/stty.after'
touch '$scratch/done'"
    waits_for_file "$scratch/done"
    same_settings "probe $way" "$scratch/stty.before" "$scratch/stty.after"
    expected=$((128 + $(kill -l ABRT)))
    [ "$way" != overflow ] || expected=$((128 + $(kill -l SEGV)))
  else
    # One console for the three programs: cmd runs them one after the other.
    cp "$probe" "$folder/"
    name=$(basename "$probe")
    run_in_window "$(printf '%q ' "${runner[@]}") cmd /c \"$name modes >modes.before & $name $way & echo %errorlevel% >modes.exit_code & $name modes >modes.after\" >/dev/null
touch '$scratch/done'"
    waits_for_file "$scratch/done"
    tr -d '\r ' <"$folder/modes.exit_code" >"$scratch/exit_code"
    grep -q '^input' "$folder/modes.before" || fail "probe $way: no console modes: $(cat "$folder/modes.before")"
    cmp -s "$folder/modes.before" "$folder/modes.after" ||
      fail "probe $way: console modes $(cat "$folder/modes.after"), before: $(cat "$folder/modes.before")"
    expected=3
  fi
  [ "$(alternate_screen)" = 0 ] || fail "probe $way: the alternate screen is still shown"
  [ "$(cat "$scratch/exit_code")" = "$expected" ] ||
    fail "probe $way: exit status $(cat "$scratch/exit_code"), not $expected"
  echo "probe $way: the terminal as before, exit status $expected"
done

[ ${#runner[@]} -eq 0 ] || exit 0

# Ctrl+Z, then what the shell does with the stopped finder: job control in
# the script itself, which goes on when the finder stops and, once told to
# resume, runs <after> (the job is %1). The finder's status comes from a
# shell around it in its job: bash may forget a job that ends after `kill
# %1`, and its wait returns at once on a job still stopped. That shell's
# trap (not an ignore, which the finder would inherit) keeps it until the
# finder has ended. The finder starts with SIGTTIN and SIGTTOU at their
# default, as an interactive shell starts it: a script with job control
# leaves them ignored, which would hide a stop for the terminal's sake.
#   stop_then <after>
printf '%s\n' 'trap : TERM' 'env --default-signal=TTIN,TTOU "$@"' \
  "echo \$? >'$scratch/exit_code'" >"$scratch/job.sh"
stop_then() {
  start "set -m
stty -g >'$scratch/stty.before'
bash '$scratch/job.sh' $finder_command >'$scratch/chosen.txt'
echo \$? >'$scratch/stop_status'
stty -g >'$scratch/stty.stopped'
touch '$scratch/stopped'
while [ ! -f '$scratch/resume' ]; do sleep 0.1; done
$1
for _ in \$(seq 50); do [ -f '$scratch/exit_code' ] && break; sleep 0.1; done
stty -g >'$scratch/stty.after'
touch '$scratch/done'"
  tmux -L "$socket" send-keys -t finder pla
  waits_for "2 of 4"
  tmux -L "$socket" send-keys -t finder C-z
  waits_for_file "$scratch/stopped"
  [ "$(cat "$scratch/stop_status")" = $((128 + $(kill -l TSTP))) ] ||
    fail "Ctrl+Z: the finder was not stopped (status $(cat "$scratch/stop_status"))"
  same_settings "while stopped" "$scratch/stty.before" "$scratch/stty.stopped"
  [ "$(alternate_screen)" = 0 ] || fail "Ctrl+Z: the alternate screen is still shown while stopped"
  ! screen | grep -qF "2 of 4" || fail "Ctrl+Z: the view is still on the screen while stopped"
  touch "$scratch/resume"
}

# The view back after <how>, working: Down and Enter print the second match.
#   view_is_back <how>
view_is_back() {
  waits_for "2 of 4"
  waits_for 'C:\Pictures\planet.png'
  [ "$(alternate_screen)" = 1 ] || fail "$1: the view is not on the alternate screen"
  tmux -L "$socket" send-keys -t finder Down
  sleep 0.2
  tmux -L "$socket" send-keys -t finder Enter
  waits_for_file "$scratch/done"
  [ "$(cat "$scratch/exit_code")" = 0 ] || fail "after $1: exit code $(cat "$scratch/exit_code")"
  same_settings "after $1 and Enter" "$scratch/stty.before" "$scratch/stty.after"
  [ "$(tr -d '\r' <"$scratch/chosen.txt")" = 'C:\Pictures\planet.png' ] ||
    fail "after $1: printed '$(cat "$scratch/chosen.txt")', not the selected path"
  echo "Ctrl+Z: the terminal as before while stopped; $1: the view redrawn at once and working"
}

stop_then "fg >/dev/null"
view_is_back fg

# bg: the finder goes on in the background without taking the terminal (the
# shell's `jobs` sees it running); fg, which sends no SIGCONT to a running
# job, brings the view back.
stop_then "bg >/dev/null
sleep 0.5
jobs >'$scratch/jobs'
fg >/dev/null"
view_is_back "bg, then fg"
grep -q Running "$scratch/jobs" || fail "bg: the finder is not running: $(cat "$scratch/jobs")"

# kill %1 (SIGTERM, and SIGCONT to a stopped job) after Ctrl+Z, or after bg:
# the usual status, the terminal as before, the main screen, in every round
# (the handler and the finder's own thread once raced here).
for round in 1 2 3; do
  for after in "kill %1" "bg >/dev/null; sleep 0.3; kill %1"; do
    stop_then "$after"
    waits_for_file "$scratch/done"
    [ "$(cat "$scratch/exit_code" 2>/dev/null)" = $((128 + $(kill -l TERM))) ] ||
      fail "Ctrl+Z, $after (round $round): the finder did not end with SIGTERM's status" \
        "($(cat "$scratch/exit_code" 2>/dev/null || echo "still running or stopped"))"
    same_settings "Ctrl+Z, $after (round $round)" "$scratch/stty.before" "$scratch/stty.after"
    [ "$(alternate_screen)" = 0 ] ||
      fail "Ctrl+Z, $after (round $round): the alternate screen is still shown"
    tmux -L "$socket" display-message -p -t finder '#{wrap_flag}' | grep -qx 1 ||
      fail "Ctrl+Z, $after (round $round): autowrap is still off"
  done
done
echo "Ctrl+Z, then kill %1 or bg and kill %1: the terminal as before, exit status 143, 3 rounds"
