#!/usr/bin/env bash
# The Windows programs, library and tests, cross-built with mingw-w64; every
# test runs under wine in a private prefix (build/windows/wineprefix). Ends
# with the zip of the programs, library, headers and README in build/windows.
set -euo pipefail
cmake --workflow --preset windows
