#!/usr/bin/env bash
# Runs a Windows program under wine in a private prefix: headless (null
# graphics driver), quiet (WINEDEBUG=-all), and never waiting for a dialog.
#
# Usage: wine-run.sh <prefix> <program.exe> [arguments...]
#        wine-run.sh <prefix> --start   prepares the prefix and starts one wineserver
#                                       that stays up while programs keep starting
#        wine-run.sh <prefix> --stop    stops that wineserver and what runs in it
#
# The prefix is created on first use, so a program also runs without --start.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 <prefix> <program.exe>|--start|--stop [arguments...]" >&2; exit 2; }
prefix=$(realpath -m "$1")  # wine takes an absolute prefix only
shift

export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No prompts to install Mono or Gecko when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Never a window on the user's display, whatever the prefix says.
unset DISPLAY WAYLAND_DISPLAY

# The first of the named tools on the PATH, else in wine's own folder.
find_tool() {
  local name
  for name in "$@"; do
    command -v "$name" 2>/dev/null && return
  done
  for name in "$@"; do
    [ -x "/usr/lib/wine/$name" ] && { echo "/usr/lib/wine/$name"; return; }
  done
  echo "wine-run.sh: none of $* found; install wine (scripts/install-deps.sh windows)" >&2
  exit 127
}
wine=$(find_tool wine64 wine)
wineserver=$(find_tool wineserver64 wineserver)

# How long the server outlives the last program; programs start one after the
# other within milliseconds, so it stays up for a whole test run.
server_linger_seconds=60
ready_mark="$prefix/.toolkit-prefix-ready"

# Creates the prefix: headless, no crash dialogs.
prepare_prefix() {
  local log="$prefix.log"
  if ! {
    "$wine" wineboot --init &&
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f &&
      "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
      "$wineserver" -w  # the registry is on disk once the server has gone
  } </dev/null >"$log" 2>&1 9>&-; then
    echo "wine-run.sh: could not prepare the wine prefix $prefix:" >&2
    cat "$log" >&2
    exit 1
  fi
  touch "$ready_mark"
}

# Starts a lasting server when none is up, and wine's own background services
# in it at once. Started later by a program, those services would inherit its
# output and hold it open, and whoever reads that output (CTest) would wait for
# them until the server goes.
start_server() {
  # wineserver succeeds only when it started a new server.
  if "$wineserver" -p"$server_linger_seconds" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1 9>&- || true
  fi
}

# Programs that start at once wait here until the first has made the prefix
# and the server ready. What starts under the lock must not inherit it (9>&-),
# or the lasting server would hold it.
ready_prefix_and_server() {
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  [ -f "$ready_mark" ] || prepare_prefix
  start_server
  exec 9>&-
}

case "$1" in
  --start)
    ready_prefix_and_server
    ;;
  --stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    ready_prefix_and_server
    exec "$wine" "$@"
    ;;
esac
