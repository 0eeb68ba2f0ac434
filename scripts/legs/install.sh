#!/usr/bin/env bash
# The product as a user installs it. The native build is installed into a
# scratch prefix; a project of one's own (examples/consumer) is built on it
# once with find_package and once with pkg-config, and run; the installed
# programs show their help and version and arrange and search the shipped
# example. Then the Debian package is made (cpack -G DEB), unpacked into a
# scratch root with dpkg-deb -x, and checked the same way; lintian must find
# nothing in it. Every manual page, installed or not yet, renders without a
# warning and has every section; an installed page names the files that its
# program's --help names and quotes the program's messages. Fails on the
# first difference.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/check_programs.sh
build=build/default

cmake --preset default >/dev/null
cmake --build --preset default
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[[ -n $version && -n $libdir ]] || fail "no version or library folder in $build"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The installed programs, each with its manual page.
programs=(arranger searcher finder lister)

# Every file an install holds, relative to its prefix.
{
  for name in "${programs[@]}"; do printf '%s\n' "bin/$name" "share/man/man1/$name.1.gz"; done
  printf '%s\n' "$libdir/libtoolkit.a" \
    "$libdir/cmake/toolkit/toolkitConfig.cmake" "$libdir/cmake/toolkit/toolkitConfigVersion.cmake" \
    "$libdir/cmake/toolkit/toolkitTargets.cmake" "$libdir/cmake/toolkit/toolkitTargets-release.cmake" \
    "$libdir/pkgconfig/toolkit.pc" share/doc/toolkit/README.md share/doc/toolkit/copyright \
    share/doc/toolkit/changelog.gz
  # Every header of the API, wherever it lies under toolkit/include.
  (cd toolkit/include && find toolkit -type f -name '*.h' | sed 's|^|include/|')
} | sort >"$scratch/files.expected"

# check_files <label> <prefix>
check_files() {
  (cd "$2" && find . -type f | sed 's|^\./||' | sort) >"$scratch/files.found"
  diff "$scratch/files.expected" "$scratch/files.found" >&2 ||
    fail "$1: the files above differ (< missing, > unexpected)"
}

# check_consumer <label> <program>: the consumer cuts file names out of paths.
check_consumer() {
  "$2" 'C:\data\notes\plan.txt' '\\server\share\Report 2024.xlsx' 'C:\data\notes\' readme.txt \
    >"$scratch/consumer.out" || fail "$1: exit code $?"
  printf 'plan.txt\nReport 2024.xlsx\n\nreadme.txt\n' >"$scratch/consumer.expected"
  same_bytes "$1" "$scratch/consumer.expected" "$scratch/consumer.out"
  echo "$1: builds and runs"
}

# build_with_pkg_config <label> <prefix> <program>: the consumer compiled by
# hand with the flags pkg-config gives, from that prefix's folder only.
build_with_pkg_config() {
  local label=$1 prefix=$2 program=$3 folder=$2/$libdir/pkgconfig flags
  [ "$(PKG_CONFIG_LIBDIR=$folder pkg-config --modversion toolkit)" = "$version" ] ||
    fail "$label: pkg-config does not report version $version"
  flags=$(PKG_CONFIG_LIBDIR=$folder pkg-config --cflags --libs toolkit)
  # The flags are relative to the .pc file, so they name this very install.
  [ "$(realpath "$(PKG_CONFIG_LIBDIR=$folder pkg-config --variable=includedir toolkit)")" = \
    "$(realpath "$prefix/include")" ] || fail "$label: pkg-config names another include folder"
  # shellcheck disable=SC2086 # the flags are words
  "${CXX:-c++}" -std=c++17 -Wall -Wextra -Werror examples/consumer/main.cpp $flags -o "$program"
  check_consumer "$label" "$program"
}

# check_library_symbols <label> <library>: the installed library is the text
# library alone. The engine (engine/) and the console layer (console/) are
# the programs' own: no symbol of their namespaces, nor of the engine's
# machinery under the toolkit's name (queries, block searches, the line
# index and walk, arranging, outputs, the folder walk, the thread pool).
check_library_symbols() {
  local machinery='name_query|folded_name_query|name_search|words_query|words_search|words_matcher'
  machinery+='|line_index|line_walk|walk_window|block_line|arrange_engine|arrange_block|drive_engine'
  machinery+='|output_buffer|result_list|write_piece|open_output_file|write_standard_output'
  machinery+='|list_trees|read_folder|folder_listing|thread_pool|search_list'
  if nm -C --defined-only "$2" |
    grep -E "(^|[^[:alnum:]_:])(engine|console)::|toolkit::($machinery)\b" >&2; then
    fail "$1: $(basename "$2") defines the engine's or the console layer's symbols above"
  fi
}

# check_header_macros <label> <include folder>: off Windows an installed
# header defines no macro but its include guard, so none reaches a user's
# code. Each header is preprocessed as a user includes it; the line markers
# tell which file every #define comes from.
check_header_macros() {
  local header found
  while IFS= read -r header; do
    found=$(printf '#include "%s"\n' "$header" |
      "${CXX:-c++}" -std=c++17 -x c++ -E -dD -I "$2" - |
      awk -v folder="$2/" '
        /^# [0-9]+ "/ { file = $3; gsub(/"/, "", file); next }
        /^#define / && index(file, folder) == 1 { name = $2; sub(/\(.*/, "", name); print file, name }')
    while read -r file name; do
      [ "$name" = "$(sed -n 's/^#ifndef \([[:alnum:]_]*\)$/\1/p' "$file" | head -n 1)" ] ||
        fail "$1: $header defines the macro $name (in ${file#"$2/"})"
    done <<<"$found"
  done < <(cd "$2" && find toolkit -type f -name '*.h' | sort)
  echo "$1: the installed headers define no macro but their include guards"
}

# render_manual_page <label> <page>: the page as man shows it on a terminal
# of 80 columns, in $scratch/page.txt; fails on any warning of groff's.
render_manual_page() {
  MANWIDTH=80 man --warnings=w -E UTF-8 -l "$2" >"$scratch/page.txt" 2>"$scratch/page.warnings" ||
    fail "$1: man exit code $?"
  [ ! -s "$scratch/page.warnings" ] || fail "$1: man warns: $(cat "$scratch/page.warnings")"
}

# check_installed_manual <label> <prefix> <name>: the program's page under
# the prefix renders cleanly and agrees with its --help and its messages.
check_installed_manual() {
  local label="$1: $3.1" page=$2/share/man/man1/$3.1.gz
  render_manual_page "$label" "$page"
  check_manual_page "$label" "$scratch/page.txt" "$3"
  check_help_files "$3"
  check_messages "$label" "$scratch/page.txt" "$2/bin/$3"
}

# Every page in the sources, also those of programs not built here.
for page in man/*.1; do
  name=$(basename "$page" .1)
  render_manual_page "$page" "$page"
  check_manual_page "$page" "$scratch/page.txt" "$name"
done

# The install.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_files "cmake --install" "$prefix"
check_library_symbols "cmake --install" "$prefix/$libdir/libtoolkit.a"
check_header_macros "cmake --install" "$prefix/include"

cmake -S examples/consumer -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
grep -qx "toolkit_DIR:PATH=$prefix/$libdir/cmake/toolkit" "$scratch/consumer/CMakeCache.txt" ||
  fail "find_package found another toolkit: $(grep toolkit_DIR "$scratch/consumer/CMakeCache.txt")"
check_consumer "consumer with find_package" "$scratch/consumer/file_name"
build_with_pkg_config "consumer with pkg-config" "$prefix" "$scratch/file_name_pc"

for name in "${programs[@]}"; do
  check_help_and_version "$scratch" "$prefix/bin/$name" "$name" "$version"
  # The help names the README's place under any prefix.
  readme=$(sed -n 's|^\(.*/README\.md\) under the prefix of any other install\.$|\1|p' <<<"$help_text")
  [ -f "$prefix/$readme" ] || fail "$name --help: no README at $prefix/$readme"
  check_installed_manual "cmake --install" "$prefix" "$name"
done
check_example "$scratch" "installed programs" "$prefix/bin/arranger" "$prefix/bin/searcher"
render_manual_page "installed lister.1" "$prefix/share/man/man1/lister.1.gz"
check_lister "$scratch" "installed programs" "$prefix/bin/lister" "$prefix/bin/arranger" "$scratch/page.txt"
check_finder_without_terminal "$scratch" "installed programs" "$prefix/bin/finder"

# The Debian package.
(cd "$build" && cpack -G DEB >/dev/null)
package=$build/toolkit_${version}_$(dpkg --print-architecture).deb
[ -f "$package" ] || fail "cpack made no $package"
dpkg-deb --info "$package"
for field in Package Version Maintainer Section Depends Description; do
  [ -n "$(dpkg-deb --field "$package" "$field")" ] || fail "$package: no $field field"
done
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] || fail "$package: not version $version"
dpkg-deb --field "$package" Depends | grep -q 'libc6' || fail "$package: no dependency from shlibdeps"
# lintian finds nothing to report (as root it says so on stderr: not a finding).
lintian --fail-on error,warning "$package" >"$scratch/lintian.out" 2>"$scratch/lintian.err" ||
  fail "lintian: exit code $?: $(cat "$scratch/lintian.out" "$scratch/lintian.err")"
[ ! -s "$scratch/lintian.out" ] || fail "lintian reports: $(cat "$scratch/lintian.out")"
echo "lintian: nothing to report on $package"
debroot=$scratch/debroot
dpkg-deb -x "$package" "$debroot"
# The native package's history names this very version.
changelog_version=$(gzip -dc "$debroot/usr/share/doc/toolkit/changelog.gz" |
  dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "$package: changelog.gz is of version $changelog_version, not $version"
check_files "$package" "$debroot/usr"
check_library_symbols "$package" "$debroot/usr/$libdir/libtoolkit.a"
check_header_macros "$package" "$debroot/usr/include"
build_with_pkg_config "consumer on the package, with pkg-config" "$debroot/usr" "$scratch/file_name_deb"
for name in "${programs[@]}"; do
  check_help_and_version "$scratch" "$debroot/usr/bin/$name" "$name" "$version"
  readme=$(sed -n 's|^README: \(/.*/README\.md\) from the Debian package, or$|\1|p' <<<"$help_text")
  [ -f "$debroot$readme" ] || fail "$name --help: no README at $readme in the package"
  check_installed_manual "$package" "$debroot/usr" "$name"
  show_help_and_version "$name"
done
check_example "$scratch" "packaged programs" "$debroot/usr/bin/arranger" "$debroot/usr/bin/searcher"
render_manual_page "packaged lister.1" "$debroot/usr/share/man/man1/lister.1.gz"
check_lister "$scratch" "packaged programs" "$debroot/usr/bin/lister" "$debroot/usr/bin/arranger" "$scratch/page.txt"
check_finder_without_terminal "$scratch" "packaged programs" "$debroot/usr/bin/finder"
echo "install: $package and cmake --install work"
