#!/usr/bin/env bash
# Cross-builds the Windows program into build-win/didedudu.exe.
# Needs Debian's g++-mingw-w64-x86-64-posix and npm (for the SQLite
# amalgamation). Extra arguments go to the build step, e.g. --target X.
# DIDEDUDU_TESTS=OFF (environment) leaves the unit tests out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"

scripts/fetch_sqlite.sh
extra=()
if [[ -n "${DIDEDUDU_TESTS:-}" ]]; then
  extra+=("-DDIDEDUDU_TESTS=${DIDEDUDU_TESTS}")
fi
cmake -S . -B build-win \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
cmake --build build-win -j"${JOBS:-2}" "$@"
