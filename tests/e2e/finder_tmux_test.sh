#!/usr/bin/env bash
# The finder end to end in a real terminal: tmux runs it in a window of its
# own, keys go in with send-keys, the screen comes back with capture-pane.
# Enter must leave searchquery.txt and results.txt exactly as `searcher
# --words` writes them for that query, and print the selected path; Esc must
# leave no file; either way the terminal's settings afterwards equal those before.
#
# Also: a query and Enter sent at once act on that query, words and
# operators included; a paste of tens of KB is answered at once; a list
# renamed over the one shown, or rewritten by the arranger in another window,
# is read and shown by itself, the query kept.
#
# Usage: finder_tmux_test.sh <searcher> <finder> <arranger> [runner...]
#   runner: what runs the finder, e.g. cmake/wine-run.sh <prefix> for the
#   Windows program (wine gives it a real console in the tmux window).
# Exits 77 (skipped) without tmux.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
searcher=$1
finder=$2
arranger=$3
shift 3
runner=("$@")

# shellcheck source=finder_tmux_support.sh
source "$(dirname "${BASH_SOURCE[0]}")/finder_tmux_support.sh"

# A Unicode list (UTF-8 with its mark), names in several scripts.
list_format='\xEF\xBB\xBF'\
'notes.txt|C:\\Users\\anna\\notes.txt\n'\
'Plan 2024.xlsx|C:\\Users\\anna\\Documents\\Plan 2024.xlsx\n'\
'\xc3\x9cber uns.docx|C:\\Daten\\\xc3\x9cber uns.docx\n'\
'planet.png|C:\\Pictures\\planet.png\n'\
'\xe6\x97\xa5\xe6\x9c\xac.txt|C:\\\xe6\x97\xa5\xe6\x9c\xac\\\xe6\x97\xa5\xe6\x9c\xac.txt\n'\
'readme|C:\\readme\n'
# shellcheck disable=SC2059 # the format is the list
make_list() { printf "$list_format" >"$1/file_arranged.txt"; }

# start <folder> [count line]: starts the finder in <folder> in a tmux window,
# recording the terminal settings before and after, and waits for its view
# (the count line of the whole list, " of 6" unless given). Standard
# error stays the window's: wine draws its console there when standard
# output is redirected. With memory_limit set, the finder gets that many
# KiB of address space (ulimit -v).
start() {
  cat >"$scratch/run.sh" <<SCRIPT
cd '$1'
stty -g >'$scratch/stty.before'
${memory_limit:+ulimit -v $memory_limit}
$(printf '%q ' "${runner[@]}" "$finder") >'$scratch/chosen.txt'
echo \$? >'$scratch/exit_code'
stty -g >'$scratch/stty.after'
touch '$scratch/done'
sleep 60
SCRIPT
  rm -f "$scratch/done"
  # A server of its own for each run: one that is still going away would
  # take the next run with it.
  [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="finder-test-$$-$runs"
  tmux -L "$socket" -f /dev/null new-session -d -s finder -x 80 -y 12 "bash '$scratch/run.sh'"
  waits_for "${2:- of 6}"
}

# finish <exit code>: waits for the finder to end with that code and checks
# that the terminal settings are as before.
finish() {
  ends_with "$1"
  cmp -s "$scratch/stty.before" "$scratch/stty.after" ||
    fail "terminal settings after: $(cat "$scratch/stty.after"), before: $(cat "$scratch/stty.before")"
}

# Typing, seeing, Enter.
taken=$scratch/taken
mkdir "$taken"
make_list "$taken"
start "$taken"
keys pla
waits_for "2 of 6"
waits_for 'C:\Pictures\planet.png'
keys Down Enter
finish 0
[ "$(tr -d '\r' <"$scratch/chosen.txt")" = 'C:\Pictures\planet.png' ] ||
  fail "printed '$(cat "$scratch/chosen.txt")', not the selected path"

# searcher --words, given the query file the finder wrote, writes the same results.
by_searcher=$scratch/by_searcher
mkdir "$by_searcher"
cp "$taken/file_arranged.txt" "$taken/searchquery.txt" "$by_searcher/"
(cd "$by_searcher" && "${runner[@]}" "$searcher" --words </dev/null >/dev/null)
[ "$(tr -d '\r' <"$taken/searchquery.txt")" = pla ] ||
  fail "searchquery.txt holds '$(cat "$taken/searchquery.txt")'"
cmp "$taken/results.txt" "$by_searcher/results.txt" || fail "results.txt differs from the searcher's"
echo "Enter: the query, the results as the searcher's, the selected path"

# Unicode typed in, in the other case: "über" finds "Über"; Backspace and a new letter.
unicode=$scratch/unicode
mkdir "$unicode"
make_list "$unicode"
start "$unicode"
keys "$(printf '\xc3\xbcbex')" BSpace r
waits_for "1 of 6"
waits_for "$(printf 'C:\\Daten\\\xc3\x9cber uns.docx')"
keys Enter
finish 0
[ "$(tr -d '\r' <"$scratch/chosen.txt")" = "$(printf 'C:\\Daten\\\xc3\x9cber uns.docx')" ] ||
  fail "printed '$(cat "$scratch/chosen.txt")' for a Unicode query"
echo "Unicode: typed, found and printed"

# Esc leaves and writes nothing; Ctrl+C too.
left=$scratch/left
mkdir "$left"
make_list "$left"
for leave in Escape C-c; do
  start "$left"
  keys not "$leave"
  finish 1
  [ ! -e "$left/searchquery.txt" ] && [ ! -e "$left/results.txt" ] || fail "$leave left files behind"
  [ ! -s "$scratch/chosen.txt" ] || fail "$leave printed '$(cat "$scratch/chosen.txt")'"
  echo "$leave: nothing written, nothing printed"
done

# same_as_searcher <folder> <query>: searchquery.txt holds the query and
# results.txt is what `searcher --words` writes for it on the folder's list.
same_as_searcher() {
  local by_searcher=$scratch/by_searcher_$RANDOM
  mkdir "$by_searcher"
  cp "$1/file_arranged.txt" "$by_searcher/"
  printf '%s\r\n' "$2" >"$by_searcher/searchquery.txt"
  (cd "$by_searcher" && "${runner[@]}" "$searcher" --words </dev/null >/dev/null)
  [ "$(tr -d '\r' <"$1/searchquery.txt")" = "$2" ] ||
    fail "searchquery.txt holds '$(cat "$1/searchquery.txt")', not '$2'"
  cmp "$1/results.txt" "$by_searcher/results.txt" || fail "results.txt differs from the searcher's for '$2'"
  [ "$(tr -d '\r' <"$scratch/chosen.txt")" = "$(head -n 1 "$by_searcher/results.txt" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//')" ] ||
    fail "printed '$(cat "$scratch/chosen.txt")', not the first match of '$2'"
}

# A query and Enter in one go, as a paste or a fast typist sends them: Enter
# takes the answer to the whole query, not to the keys before the last.
pasted=$scratch/pasted
mkdir "$pasted"
make_list "$pasted"
start "$pasted"
tmux -L "$socket" send-keys -t finder "plan" Enter
finish 0
same_as_searcher "$pasted" plan
echo "A query and Enter at once: that query's results and path"

# Queries of several words and operators, pasted with Enter: each answered
# under the words rule, as searcher --words answers it.
for query in 'plan 2024' '*.txt !notes' 'docx|png \Daten\' '"plan 2"'; do
  words=$scratch/words_$RANDOM
  mkdir "$words"
  make_list "$words"
  start "$words"
  tmux -L "$socket" send-keys -t finder -l "$query"
  tmux -L "$socket" send-keys -t finder Enter
  finish 0
  [ -s "$scratch/chosen.txt" ] || fail "nothing printed for '$query'"
  same_as_searcher "$words" "$query"
done
echo "Words and operators: each query's results as searcher --words writes them"

# A long paste: about 50 KB of words, thousands of them different, pasted at
# once. The keys already waiting are applied before one search starts, so the
# whole query shows, its answer with it, at once; Enter writes what the
# searcher writes for it.
long=$scratch/long
mkdir "$long"
make_list "$long"
awk 'BEGIN { for (i = 1; i <= 2000; i++) printf "plan !draft%d net png ", i % 1500; printf "planet !notes" }' \
  >"$scratch/long_query.txt"
start "$long"
tmux -L "$socket" load-buffer "$scratch/long_query.txt"
tmux -L "$socket" paste-buffer -t finder
waits_for "png planet !notes"
waits_for "1 of 6"
keys Enter
finish 0
same_as_searcher "$long" "$(cat "$scratch/long_query.txt")"
echo "A paste of $(wc -c <"$scratch/long_query.txt") bytes: applied, searched once, answered"

# paths_file <count> <prefix>: a source list of <count> Windows paths.
paths_file() {
  awk -v n="$1" -v p="$2" 'BEGIN { for (i = 1; i <= n; i++) printf "C:\\%s\\folder %d\\%s report %05d.txt\r\n", p, i % 17, p, i }'
}

# waits_at_most <seconds> <text>: until the screen shows it, failing after
# that long; prints how long it took.
waits_at_most() {
  local from
  from=$(date +%s%N)
  for _ in $(seq $(($1 * 10))); do
    if screen | grep -qF -- "$2"; then
      echo "  '$2' shown after $((($(date +%s%N) - from) / 1000000)) ms"
      return 0
    fi
    sleep 0.1
  done
  fail "the screen did not show '$2' within $1 s"
}

# The list replaced while the finder shows it with a query, first by a new
# list renamed over it (as the lister puts one in place), then rewritten in
# place by the arranger, shorter: the finder reads each by itself, without
# F5, keeps the query and the selected path and shows the new list's paths
# within about two seconds; Enter answers from the last list.
replaced=$scratch/replaced
mkdir -p "$replaced/next"
paths_file 4000 old >"$replaced/file.txt"
(cd "$replaced" && "${runner[@]}" "$arranger" </dev/null >/dev/null)
paths_file 3000 mid >"$replaced/next/file.txt"
(cd "$replaced/next" && "${runner[@]}" "$arranger" </dev/null >/dev/null)
start "$replaced" " of 4000"
tmux -L "$socket" send-keys -t finder "report 0004"
waits_for "old report 00040.txt"
waits_for "list of just now"
# Natively about two seconds; wine's file times and starting take longer.
within=3
[ ${#runner[@]} -eq 0 ] || within=10
mv "$replaced/next/file_arranged.txt" "$replaced/file_arranged.txt"
waits_at_most "$within" "mid report 00040.txt"
screen | grep -qF "> report 0004" || fail "the query did not stay"
# A path of the list shown selected, which the next list holds as well.
keys Down Down
# The selected row once the finder has taken both keys (a loaded machine may
# draw the first before the second).
selected=
for _ in $(seq 50); do
  now=$(screen | grep '^> C:' || true)
  [ -n "$now" ] && [ "$now" = "$selected" ] && break
  selected=$now
  sleep 0.3
done
[ -n "$selected" ] || fail "no path selected"
{
  paths_file 50 new
  paths_file 50 mid
} >"$replaced/file.txt"
tmux -L "$socket" new-window -d -t finder "cd '$replaced' && $(printf '%q ' "${runner[@]}" "$arranger") </dev/null >/dev/null; touch '$scratch/arranged'"
for _ in $(seq 600); do
  [ -f "$scratch/arranged" ] && break
  sleep 0.1
done
[ -f "$scratch/arranged" ] || fail "the arranger did not end"
waits_at_most "$within" "new report 0004"
waits_for "22 of 100"
screen | grep -qxF -- "$selected" || fail "the selection did not stay on $selected"
tmux -L "$socket" send-keys -t finder -N 30 Up
waits_for "22 of 100"
tmux -L "$socket" send-keys -t finder Enter
finish 0
same_as_searcher "$replaced" "report 0004"
echo "The list replaced under it, renamed over and rewritten in place: read by itself, the query and selection kept"

# Memory that runs out while the list is read (its text and the copy of its
# names alone take more than the finder may have): the view shows the whole
# lines read and says so, a search runs over them, and Enter answers from
# them as the searcher does over those lines. Natively only: wine and the
# sanitizers reserve more address space than such a limit leaves.
if [ ${#runner[@]} -eq 0 ] && ! grep -q __asan_init "$finder"; then
  short=$scratch/short
  mkdir "$short"
  awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "report %06d.txt|C:\\data\\folder %d\\report %06d.txt\n", i, i % 997, i }' \
    >"$short/file_arranged.txt"
  memory_limit=48000 start "$short" "memory ran out"
  read_lines=
  for _ in $(seq 600); do
    read_lines=$(tmux -L "$socket" capture-pane -p -t finder |
      sed -n 's/^  \([0-9]*\) of \1\. The list is read up to where memory ran out\..*/\1/p')
    [ -n "$read_lines" ] && break
    sleep 0.1
  done
  [ -n "$read_lines" ] && [ "$read_lines" -gt 0 ] && [ "$read_lines" -lt 400000 ] ||
    fail "no count of the lines read before memory ran out"
  keys 7
  waits_for "> 7"
  keys BSpace
  waits_for "  $read_lines of $read_lines."
  keys Enter
  finish 0
  head -n "$read_lines" "$short/file_arranged.txt" >"$short/read.txt"
  mv "$short/read.txt" "$short/file_arranged.txt"
  same_as_searcher "$short" ""
  echo "Memory ran out while reading: $read_lines lines kept and told, searched, Enter answers from them"
fi
# A list whose reading fails: the count line says it could not be read
# whole. /proc/self/mem stands for a share that drops out: its first page is
# never mapped, so a read there fails (EIO), under wine too.
if [ -e /proc/self/mem ]; then
  unreadable=$scratch/unreadable
  mkdir "$unreadable"
  ln -s /proc/self/mem "$unreadable/file_arranged.txt"
  start "$unreadable" "0 of 0. The list could not be read whole."
  keys Escape
  finish 1
  echo "A read that fails: told on the count line"
fi

# No list yet: the searcher's message and the offer to make the lists (on
# Windows, Enter lists every fixed drive; elsewhere the lister command is
# shown); Esc leaves as before, with no file made.
empty=$scratch/empty
mkdir "$empty"
start "$empty" "wan't found."
waits_for "Esc leaves."
if [ ${#runner[@]} -eq 0 ]; then
  waits_for 'lister /mnt/c=C:\'
else
  waits_for "Press Enter to list every fixed drive"
fi
keys Escape
finish 2
[ -z "$(ls -A "$empty")" ] || fail "Esc on the offer left files: $(ls -A "$empty")"
echo "No list: the offer shown, Esc leaves with nothing made"

# Enter on the offer lists the folders (a small tree standing for the fixed
# drives), showing its progress, and the search starts on the new lists,
# which are the lister's.
made=$scratch/made
tree=$scratch/tree
mkdir -p "$made" "$tree/sub"
echo plan >"$tree/sub/plan.txt"
echo readme >"$tree/readme.txt"
if [ ${#runner[@]} -eq 0 ]; then
  export FINDER_LIST_ROOT="$tree=T:"
  tree_name='T:'
else
  tree_name="Z:${tree//\//\\}"
  export FINDER_LIST_ROOT=$tree_name
fi
start "$made" "Esc leaves."
waits_for "Press Enter to list every fixed drive ("
keys Enter
waits_for " of 3"
waits_for "${tree_name}\\sub\\plan.txt"
keys Escape
finish 1
unset FINDER_LIST_ROOT
printf '\xEF\xBB\xBF%s\\readme.txt\n%s\\sub\n%s\\sub\\plan.txt\n' "$tree_name" "$tree_name" "$tree_name" |
  { if [ ${#runner[@]} -eq 0 ]; then cat; else sed 's/$/\r/'; fi; } >"$scratch/file.expected"
cmp "$made/file.txt" "$scratch/file.expected" || fail "file.txt made by the finder: $(cat -A "$made/file.txt")"
echo "No list: Enter lists the folders and the search starts on the new lists"

# Names that would act on the terminal (set its title, clear it, turn the
# text around) reach it as "?": in the searcher's output on the terminal,
# the finder's view and the path the finder prints. results.txt keeps every
# byte.
hostile=$scratch/hostile
mkdir "$hostile"
title_name='x\x1b]2;PWNED\x07\x1b[2Jy.txt'
turned_name='invoice\xe2\x80\xaefdp.exe'
c1_name='next\xc2\x9b7m.txt'
# shellcheck disable=SC2059 # the names are formats
printf "\xEF\xBB\xBF$title_name|C:\\\\t\\\\$title_name\r\n$turned_name|C:\\\\t\\\\$turned_name\r\n$c1_name|C:\\\\t\\\\$c1_name\r\n" \
  >"$hostile/file_arranged.txt"
printf '\r\n' >"$hostile/searchquery.txt"
shown_title='C:\t\x?]2;PWNED??[2Jy.txt'
shown_names=("$shown_title" 'C:\t\invoice?fdp.exe' 'C:\t\next?7m.txt')

# on_terminal <folder> <program> [arguments...]: runs the program in a tmux
# window with the terminal as its standard output, recording the terminal
# settings before and after as start does.
on_terminal() {
  local folder=$1
  shift
  cat >"$scratch/run.sh" <<SCRIPT
cd '$folder'
stty -g >'$scratch/stty.before'
$(printf '%q ' "${runner[@]}" "$@")
echo \$? >'$scratch/exit_code'
stty -g >'$scratch/stty.after'
touch '$scratch/done'
sleep 60
SCRIPT
  rm -f "$scratch/done"
  [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="finder-test-$$-$runs"
  tmux -L "$socket" -f /dev/null new-session -d -s finder -x 80 -y 12 "bash '$scratch/run.sh'"
}

# shows_names_safely <label>: the screen holds each name with "?" for what
# would act on the terminal, and no name set the window's title.
shows_names_safely() {
  for name in "${@:2}"; do waits_for "$name"; done
  [ "$(tmux -L "$socket" display-message -p -t finder '#{pane_title}')" != PWNED ] ||
    fail "$1: a name set the terminal's title"
}

on_terminal "$hostile" "$searcher"
finish 0
shows_names_safely "searcher" "${shown_names[@]}"
line_end='\n'
[ ${#runner[@]} -eq 0 ] || line_end='\r\n'
# shellcheck disable=SC2059 # the names are formats
printf "\xEF\xBB\xBFC:\\\\t\\\\$title_name${line_end}C:\\\\t\\\\$turned_name${line_end}C:\\\\t\\\\$c1_name${line_end}" \
  >"$scratch/results.expected"
cmp "$hostile/results.txt" "$scratch/results.expected" ||
  fail "results.txt: $(cat -A "$hostile/results.txt")"
echo "Names with controls: the searcher's output on the terminal shows them as ?, results.txt keeps them"

on_terminal "$hostile" "$finder"
waits_for " of 3"
shows_names_safely "the finder's view" "${shown_names[@]}"
keys pwned
waits_for "1 of 3"
keys Enter
finish 0
tmux -L "$socket" capture-pane -p -t finder | grep -qxF -- "$shown_title" ||
  fail "the finder printed the path otherwise than '$shown_title'"
shows_names_safely "the finder's printed path" "$shown_title"
echo "Names with controls: the finder's view and printed path show them as ?"

# Ctrl+Y copies the selected path: on a terminal through OSC 52, which tmux
# takes with set-clipboard on; on Windows to the clipboard. The finder stays
# open and says so. Ctrl+O and Ctrl+F answer in the view (off Windows: that
# opening is for Windows).
actions=$scratch/actions
mkdir "$actions"
make_list "$actions"
start "$actions"
tmux -L "$socket" set -g set-clipboard on
keys pla Down C-y
waits_for "Copied"
if [ ${#runner[@]} -eq 0 ]; then
  [ "$(tmux -L "$socket" show-buffer)" = 'C:\Pictures\planet.png' ] ||
    fail "tmux's clipboard holds '$(tmux -L "$socket" show-buffer)'"
  keys C-o
  waits_for "Opening is for Windows paths"
  keys C-f
  waits_for "Opening is for Windows paths"
fi
keys Escape
finish 1
echo "Ctrl+Y: the selected path copied, the finder still open"

# A line of a list is data: Ctrl+O and Ctrl+F hand no program name, URL or
# protocol to the system, and Ctrl+Y copies no path that holds control
# characters (a bracketed paste ended early, a command and a carriage return
# would run it when pasted in a shell); each says so in the view.
refused=$scratch/refused
mkdir "$refused"
printf '\xEF\xBB\xBFx|calc\r\npaste|C:\\x\x1b[201~calc\r.txt\r\n' >"$refused/file_arranged.txt"
start "$refused" " of 2"
tmux -L "$socket" set -g set-clipboard on
keys C-o
waits_for 'Not opened: not a C:\... or \\server\share\... path.'
keys C-y
waits_for "Copied"
keys C-f
waits_for 'Not opened: not a C:\... or \\server\share\... path.'
keys Down C-y
waits_for "Not copied: the path holds control characters."
if [ ${#runner[@]} -eq 0 ]; then
  [ "$(tmux -L "$socket" show-buffer)" = calc ] ||
    fail "tmux's clipboard holds '$(tmux -L "$socket" show-buffer | cat -A)', not the copy before"
fi
keys Escape
finish 1
echo "Ctrl+O and Ctrl+F: no program name opened; Ctrl+Y: no control character copied"

# Ctrl+O on Windows: the shell runs the very file named "a & calc.exe" (a
# program that writes the name it was started under beside itself), with
# no command line to split the name at "&" and run "a.exe".
if [ -n "${OPENED_PROBE:-}" ]; then
  opened=$scratch/opened
  mkdir "$opened"
  cp "$OPENED_PROBE" "$opened/a & calc.exe"
  cp "$OPENED_PROBE" "$opened/a.exe"
  windows_opened="Z:${opened//\//\\}"
  printf '\xEF\xBB\xBFa & calc.exe|%s\\a & calc.exe\r\na.exe|%s\\a.exe\r\n' \
    "$windows_opened" "$windows_opened" >"$opened/file_arranged.txt"
  start "$opened" " of 2"
  keys calc
  waits_for "1 of 2"
  keys C-o
  waits_for "Opened."
  for _ in $(seq 300); do
    [ -s "$opened/opened_by.txt" ] && break
    sleep 0.1
  done
  [ "$(cat "$opened/opened_by.txt" 2>/dev/null)" = "a & calc.exe" ] ||
    fail "Ctrl+O ran '$(cat "$opened/opened_by.txt" 2>/dev/null)', not 'a & calc.exe'"
  keys Escape
  finish 1
  echo "Ctrl+O: the file named 'a & calc.exe' opened as one argument"

  # What Ctrl+O opens is the file the view shows, or nothing: not "a.exe"
  # from the finder's folder for a line that names only that, not
  # "setup.exe" for a name whose overlong NUL (C0 80) once cut it there.
  names=$scratch/names
  mkdir "$names"
  cp "$OPENED_PROBE" "$names/a.exe"
  cp "$OPENED_PROBE" "$names/setup.exe"
  windows_names="Z:${names//\//\\}"
  printf '\xEF\xBB\xBFx|a.exe\r\nsetup.exe\xC0\x80.txt|%s\\setup.exe\xC0\x80.txt\r\n' \
    "$windows_names" >"$names/file_arranged.txt"
  start "$names" " of 2"
  keys C-o
  waits_for 'Not opened: not a C:\... or \\server\share\... path.'
  keys Down C-o
  waits_for "Not opened: the path holds bytes that are no character."
  sleep 2
  [ ! -e "$names/opened_by.txt" ] || fail "Ctrl+O ran '$(cat "$names/opened_by.txt")'"
  keys Escape
  finish 1
  echo "Ctrl+O: a program name and a name that is no text opened nothing"

  # An 8-bit list as `dir /s /b > file.txt` writes it, in the console's code
  # page (437 or 850 here, where 9A is "Ü"): the view shows "Übersicht.exe"
  # and Ctrl+O opens that file.
  oem=$scratch/oem
  mkdir "$oem"
  cp "$OPENED_PROBE" "$oem/$(printf '\xc3\x9c')bersicht.exe"
  printf '\x9Abersicht.exe|%s\\\x9Abersicht.exe\r\n' "Z:${oem//\//\\}" >"$oem/file_arranged.txt"
  start "$oem" " of 1"
  waits_for "$(printf '\xc3\x9c')bersicht.exe"
  keys C-o
  waits_for "Opened."
  for _ in $(seq 300); do
    [ -s "$oem/opened_by.txt" ] && break
    sleep 0.1
  done
  [ "$(cat "$oem/opened_by.txt" 2>/dev/null)" = "$(printf '\xc3\x9c')bersicht.exe" ] ||
    fail "Ctrl+O ran '$(cat "$oem/opened_by.txt" 2>/dev/null)', not 'Übersicht.exe'"
  keys Escape
  finish 1
  echo "Ctrl+O: a name of an 8-bit list opened as the view shows it"
fi
