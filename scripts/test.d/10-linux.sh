#!/usr/bin/env bash
# The Linux build and its unit and integration tests (CTest).
set -uo pipefail
. scripts/lib.sh
ensure_packages build-essential cmake googletest libgtest-dev libgmock-dev \
  python3 || exit 1
ensure_sqlite_source || exit 1
build_linux build || exit 1
log=$(mktemp)
(cd build && ctest --output-on-failure -j2 --timeout 300) | tee "$log"
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
rm -f "$log"
total=$(echo "$summary" | sed -E 's/.* out of ([0-9]+).*/\1/')
bad=$(echo "$summary" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
[ -n "$total" ] && [ -n "$bad" ] || exit 1
record $((total - bad)) "$bad"
