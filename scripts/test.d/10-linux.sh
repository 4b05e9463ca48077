#!/usr/bin/env bash
# The Linux build and its unit and integration tests (CTest).
set -uo pipefail
. scripts/lib.sh
ensure_packages build-essential cmake zlib1g-dev googletest libgtest-dev libgmock-dev \
  groff-base \
  python3 || exit 1
ensure_sqlite_source || exit 1
build_linux build || exit 1
log=$(mktemp)
(cd build && ctest --output-on-failure -j2 --timeout 300) | tee "$log"
record_ctest_summary "$log"
status=$?
rm -f "$log"
exit "$status"
