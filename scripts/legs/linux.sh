#!/usr/bin/env bash
# The native build and its whole test suite.
set -euo pipefail
cmake --workflow --preset default
