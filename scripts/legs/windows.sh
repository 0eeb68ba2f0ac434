#!/usr/bin/env bash
# The Windows programs, library and tests, cross-built with mingw-w64; every
# test runs under wine in a private prefix (build/windows/wineprefix). Ends
# with the zip of the programs, library, headers, README, licence and the
# manual pages as text in build/windows, whose contents are listed and
# checked; the programs are then run from the unpacked zip under wine: help,
# version and the shipped example, and their pages are held against their
# help and messages.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/check_programs.sh
root=$PWD
build=build/windows

cmake --workflow --preset windows

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
top=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
zip=$build/$top.zip
[ -f "$zip" ] || fail "no zip at $zip"

scratch=$(mktemp -d)
wine_run=("$root/cmake/wine-run.sh" "$root/$build/wineprefix")
trap '"${wine_run[@]}" --stop; rm -rf "$scratch"' EXIT

# The programs in the zip, each with its manual page as text.
programs=(arranger searcher finder lister)

echo "Contents of $zip:"
cmake -E tar tf "$zip" | grep -v '/$' | sort | tee "$scratch/zip.found"
{
  for name in "${programs[@]}"; do
    printf "$top/%s\n" "bin/$name.exe" "share/doc/toolkit/$name.txt"
  done
  printf "$top/%s\n" "$libdir/libtoolkit.a" \
    "$libdir/cmake/toolkit/toolkitConfig.cmake" "$libdir/cmake/toolkit/toolkitConfigVersion.cmake" \
    "$libdir/cmake/toolkit/toolkitTargets.cmake" "$libdir/cmake/toolkit/toolkitTargets-release.cmake" \
    "$libdir/pkgconfig/toolkit.pc" share/doc/toolkit/README.md share/doc/toolkit/LICENSE.txt
  # Every header of the API, wherever it lies under toolkit/include.
  (cd toolkit/include && find toolkit -type f -name '*.h') | sed "s|^|$top/include/|"
} | sort >"$scratch/zip.expected"
diff "$scratch/zip.expected" "$scratch/zip.found" >&2 ||
  fail "$zip: the files above differ (< missing, > unexpected)"

(cd "$scratch" && cmake -E tar xf "$root/$zip")
bin=$scratch/$top/bin
runner=("${wine_run[@]}")
crlf=1
for name in "${programs[@]}"; do
  check_help_and_version "$scratch" "$bin/$name.exe" "$name" "$version"
  # The help names the README's place as seen from the program's folder.
  readme=$(sed -n 's|^README: \(.*README\.md\), seen from this program.s folder\.$|\1|p' <<<"$help_text")
  [[ -n $readme && -f "$bin/${readme//\\//}" ]] ||
    fail "$name --help: no README at '$readme' from the program's folder in the zip"
  page=$scratch/$top/share/doc/toolkit/$name.txt
  check_manual_page "$name.txt in the zip" "$page" "$name"
  check_help_files "$name"
  check_messages "$name.txt in the zip" "$page" "$bin/$name.exe"
  show_help_and_version "$name.exe"
done
check_example "$scratch" "programs from the zip" "$bin/arranger.exe" "$bin/searcher.exe"
check_lister "$scratch" "programs from the zip" "$bin/lister.exe" "$bin/arranger.exe" \
  "$scratch/$top/share/doc/toolkit/lister.txt"
check_finder_without_terminal "$scratch" "programs from the zip" "$bin/finder.exe"
