# shellcheck shell=bash
# Checks the install and windows legs share: installed or packaged programs
# run as a user runs them, in a scratch folder. Source this file, then set
#   runner  the command that starts a program (empty natively; the wine
#           wrapper for Windows programs), an array
#   crlf    1 where the programs write CR LF, else 0
# Every check stops the leg with a message on the first difference.

runner=()
crlf=0

# The files each program reads or writes, as its usage and its manual page
# name them (sorted, as sort does in the C locale).
declare -A program_files=(
  [arranger]="file.txt file_arranged.txt"
  [searcher]="file_arranged.txt results.txt searchquery.txt"
  [finder]="file_arranged.txt results.txt searchquery.txt"
  [lister]="file.txt file_arranged.txt lister_skipped.txt"
)

# The sections every manual page has, in this order.
manual_sections=(NAME SYNOPSIS DESCRIPTION FILES ENCODINGS 'LETTER CASE' 'EXIT STATUS'
  DIAGNOSTICS EXAMPLES 'SEE ALSO')

# fail <message>
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# same_bytes <label> <expected file> <actual file>
same_bytes() {
  cmp -s "$2" "$3" && return
  echo "FAILED: $1: $3 differs from $2 (first differences, as od -c):" >&2
  diff <(od -An -c "$2") <(od -An -c "$3") | head -n 20 >&2 || true
  exit 1
}

# native_copy <file> <copy>: the file with the platform's line ends. The
# expected files in the repository end with a line break and use LF.
native_copy() {
  if [ "$crlf" = 1 ]; then
    sed 's/$/\r/' "$1" >"$2"
  else
    cp "$1" "$2"
  fi
}

# run_in <folder> <program> [arguments...]: runs the program in the folder
# with standard input at its end; standard output goes to <folder>.out and
# the exit code to $run_status.
run_in() {
  local folder=$1
  shift
  run_status=0
  (cd "$folder" && "${runner[@]}" "$@" </dev/null >"$folder.out") || run_status=$?
}

# check_help_and_version <scratch> <program> <name> <version>: exactly one
# --help, -h or /? prints the usage, --version "<name> <version>"; both exit 0
# and make no file. The usage is left in $help_text, the version line in
# $version_text, both with LF line ends.
check_help_and_version() {
  local scratch=$1 program=$2 name=$3 version=$4 folder spelling first=""
  folder=$scratch/$name-help
  for spelling in --help -h '/?' --version; do
    rm -rf "$folder" && mkdir -p "$folder"
    run_in "$folder" "$program" "$spelling"
    [ "$run_status" -eq 0 ] || fail "$name $spelling: exit code $run_status"
    [ -z "$(ls -A "$folder")" ] || fail "$name $spelling made files: $(ls -A "$folder")"
    if [ "$crlf" = 1 ]; then
      tr -d '\r' <"$folder.out" | sed 's/$/\r/' | cmp -s - "$folder.out" ||
        fail "$name $spelling: not every line ends in CR LF"
    fi
    if [ "$spelling" = --version ]; then
      printf '%s %s\n' "$name" "$version" >"$scratch/version.expected"
      native_copy "$scratch/version.expected" "$scratch/version.native"
      same_bytes "$name --version" "$scratch/version.native" "$folder.out"
    elif [ -z "$first" ]; then
      first=$folder.first
      cp "$folder.out" "$first"
      [[ "$(head -n 1 "$first" | tr -d '\r')" =~ ^"Usage: $name"( |$) ]] ||
        fail "$name $spelling: the usage does not start with 'Usage: $name'"
    else
      same_bytes "$name $spelling, as --help" "$first" "$folder.out"
    fi
  done
  help_text=$(tr -d '\r' <"$first")
  version_text=$(tr -d '\r' <"$folder.out")
  grep -q 'README' <<<"$help_text" || fail "$name --help: no word of the README"
}

# check_example <scratch> <label> <arranger> <searcher>: the shipped example
# arranged and searched; the arranged list, the console and results.txt are
# compared byte for byte with examples/expected.
check_example() {
  local scratch=$1 label=$2 arranger=$3 searcher=$4 folder
  folder=$scratch/example-$label
  rm -rf "$folder" && mkdir -p "$folder"
  cp examples/file.txt examples/searchquery.txt "$folder"/
  native_copy examples/expected/file_arranged.txt "$scratch/arranged.expected"
  native_copy examples/expected/results.txt "$scratch/results.expected"

  run_in "$folder" "$arranger"
  [ "$run_status" -eq 0 ] || fail "$label: arranger exit code $run_status"
  [ ! -s "$folder.out" ] || fail "$label: arranger printed: $(cat "$folder.out")"
  same_bytes "$label: file_arranged.txt" "$scratch/arranged.expected" "$folder/file_arranged.txt"

  run_in "$folder" "$searcher"
  [ "$run_status" -eq 0 ] || fail "$label: searcher exit code $run_status"
  same_bytes "$label: searcher's console" "$scratch/results.expected" "$folder.out"
  same_bytes "$label: results.txt" "$scratch/results.expected" "$folder/results.txt"
  echo "$label: the example arranged ($(wc -l <"$folder/file_arranged.txt") lines) and searched ($(wc -l <"$folder/results.txt") matches) as expected"
}

# show_help_and_version <command>: what check_help_and_version found, for the log.
show_help_and_version() {
  printf -- '--- %s --help\n%s\n--- %s --version\n%s\n' "$1" "$help_text" "$1" "$version_text"
}

# names_of_files: the distinct *.txt names in standard input, on one line.
names_of_files() {
  { grep -oE '[A-Za-z_]+\.txt' || true; } | LC_ALL=C sort -u | xargs
}

# check_manual_page <label> <rendered page> <name>: the page as man or groff
# renders it (plain text, LF or CR LF line ends) has every section, and the
# items of its FILES section name the program's files.
check_manual_page() {
  local label=$1 page=$2 name=$3 text section in_page
  text=$(tr -d '\r' <"$page")
  for section in "${manual_sections[@]}"; do
    grep -qx "$section" <<<"$text" || fail "$label: no section $section"
  done
  # The section's items stand alone on their lines, indented by 7 blanks.
  in_page=$(sed -n '/^FILES$/,/^[A-Z]/p' <<<"$text" | { grep -E '^ {7}[^ ]+$' || true; } |
    names_of_files)
  [ "$in_page" = "${program_files[$name]}" ] ||
    fail "$label: FILES names '$in_page', not '${program_files[$name]}'"
  echo "$label: every section; FILES names ${program_files[$name]}"
}

# check_help_files <name>: the usage in $help_text names the program's files,
# the same as its manual page.
check_help_files() {
  local in_help
  in_help=$(names_of_files <<<"$help_text")
  [ "$in_help" = "${program_files[$1]}" ] ||
    fail "$1 --help names '$in_help', not '${program_files[$1]}' as its manual page does"
}

# check_messages <label> <rendered page> <program>: the page's DIAGNOSTICS
# quote the program's messages (its texts that begin with "Error."), exactly;
# the page as check_manual_page takes it. The lister composes its messages
# from parts: check_lister holds those it prints against its page instead.
check_messages() {
  [[ $(basename "$3") != lister* ]] || return 0
  local in_program in_page
  in_program=$(strings -n 8 "$3" | { grep '^Error\. ' || true; } | LC_ALL=C sort -u)
  in_page=$(tr -d '\r' <"$2" | sed -n '/^DIAGNOSTICS$/,/^[A-Z]/p' | sed -n 's/^ \{7\}\(Error\. .*\)$/\1/p' |
    LC_ALL=C sort -u)
  [ -n "$in_program" ] || fail "$1: no messages found in $3"
  # A quote holding a placeholder in capitals (WORD) stands for a message the
  # program composes from its text before the placeholder and what it read:
  # that text, where the program keeps it whole, counts as quoted.
  local quote prefix
  while IFS= read -r quote; do
    prefix=${quote%%[A-Z][A-Z][A-Z][A-Z]*}
    in_program=$({ grep -vxF -- "$prefix" <<<"$in_program" || true; })
    in_program=$(printf '%s\n%s\n' "$in_program" "$quote" | sed '/^$/d' | LC_ALL=C sort -u)
  done < <(grep -E '^Error\.  .*[A-Z]{4}' <<<"$in_page" || true)
  diff <(echo "$in_program") <(echo "$in_page") >&2 ||
    fail "$1: the messages above differ (< the program's, > the page's)"
}

# check_finder_without_terminal <scratch> <label> <finder>: started with no
# terminal or console to draw on (setsid: no controlling terminal; output to
# files), the finder says so, exits with 2 and touches no file.
check_finder_without_terminal() {
  local scratch=$1 label=$2 finder=$3 folder status=0
  folder=$scratch/finder-$label
  rm -rf "$folder" && mkdir -p "$folder"
  cp examples/expected/file_arranged.txt "$folder"/
  (cd "$folder" && setsid -w "${runner[@]}" "$finder" </dev/null >"$folder.out" 2>"$folder.err") ||
    status=$?
  [ "$status" -eq 2 ] || fail "$label: finder without a terminal: exit code $status, not 2"
  grep -q searcher "$folder.err" || fail "$label: finder without a terminal said: $(cat "$folder.err")"
  [ "$(ls -A "$folder")" = file_arranged.txt ] || fail "$label: finder without a terminal made files"
  cmp -s examples/expected/file_arranged.txt "$folder/file_arranged.txt" ||
    fail "$label: finder without a terminal changed file_arranged.txt"
  echo "$label: finder without a terminal says so and touches nothing"
}

# check_lister <scratch> <label> <lister> <arranger> <rendered page>: the
# lister on a small tree writes the exact source list and, byte for byte,
# the arranger's list of it; for a folder that is missing it exits with 1,
# leaves the old lists and prints a message its page quotes.
check_lister() {
  local scratch=$1 label=$2 lister=$3 arranger=$4 page=$5 folder tree argument written message
  folder=$scratch/lister-$label
  tree=$scratch/lister-tree
  rm -rf "$folder" "$tree" && mkdir -p "$folder" "$tree/Sub" "$tree/empty"
  printf x >"$tree/.hidden"
  printf x >"$tree/Sub/b.txt"
  printf x >"$tree/Sub/Ärger.txt"
  printf x >"$tree/a.txt"
  if [ "${#runner[@]}" -eq 0 ]; then
    argument="$tree=C:\\"
    written='C:'
  else
    written="Z:${tree//\//\\}"
    argument=$written
  fi
  run_in "$folder" "$lister" "$argument"
  [ "$run_status" -eq 0 ] || fail "$label: lister exit code $run_status"
  {
    printf '\xEF\xBB\xBF'
    printf '%s\n' "$written\\.hidden" "$written\\a.txt" "$written\\empty" "$written\\Sub" \
      "$written\\Sub\\b.txt" "$written\\Sub\\Ärger.txt"
  } >"$scratch/lister.expected"
  native_copy "$scratch/lister.expected" "$scratch/lister.native"
  same_bytes "$label: lister's file.txt" "$scratch/lister.native" "$folder/file.txt"
  mkdir -p "$folder/arranged"
  cp "$folder/file.txt" "$folder/arranged/"
  run_in "$folder/arranged" "$arranger"
  same_bytes "$label: lister's file_arranged.txt, as the arranger's" \
    "$folder/arranged/file_arranged.txt" "$folder/file_arranged.txt"

  if [ "${#runner[@]}" -eq 0 ]; then argument="$scratch/missing=C:\\"; else argument="Z:${scratch//\//\\}\\missing"; fi
  (cd "$folder" && "${runner[@]}" "$lister" "$argument" </dev/null >/dev/null 2>"$folder.err") &&
    fail "$label: lister on a missing folder: exit code 0"
  cmp -s "$folder/file.txt" "$scratch/lister.native" || fail "$label: a failed run changed file.txt"
  # The message after the folder's name, as the page's DIAGNOSTICS quote it.
  message=$(tr -d '\r' <"$folder.err" | sed -n "s|^lister: .* \(is not a folder [^.]*\.\).*|\1|p")
  [ -n "$message" ] || fail "$label: lister on a missing folder said: $(cat "$folder.err")"
  tr -d '\r' <"$page" | tr -s ' \n' ' ' | grep -qF "$message" ||
    fail "$label: the page does not quote lister's message '$message'"
  echo "$label: lister listed a small tree as expected; a missing folder left the lists"
}
