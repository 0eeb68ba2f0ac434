#!/usr/bin/env bash
# Installs the Debian packages the builds, tests and benchmarks need, when missing.
# Usage: scripts/install-deps.sh [package-group...]   (groups: build windows fuzz install bench; default: all)
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ libgtest-dev googletest unicode-data tmux"
  [windows]="g++-mingw-w64-x86-64 wine wine64 groff-base"
  [fuzz]="clang libclang-rt-dev valgrind"
  [install]="dpkg-dev pkgconf lintian man-db groff-base"
  [bench]="hyperfine ripgrep time gawk mawk strace fzf fd-find bfs"
)

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(build windows fuzz install bench)

missing=()
for group in "${wanted[@]}"; do
  for package in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
