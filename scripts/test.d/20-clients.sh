#!/usr/bin/env bash
# End to end with real MUD clients: tintin++, kbtin and telnet in character mode,
# driven headless in tmux through the proxy to a fake game server.
# DIDEDUDU_BUILD_DIR names another build tree than build/.
set -uo pipefail
. scripts/lib.sh
ensure_packages build-essential cmake zlib1g-dev python3 tmux tintin++ kbtin telnet socat \
  openssl || exit 1
ensure_sqlite_source || exit 1
dir=${DIDEDUDU_BUILD_DIR:-build}
build_linux "$dir" || exit 1
log=$(mktemp)
DIDEDUDU_BINARY="$dir/didedudu" timeout 600 \
  python3 tests/integration/e2e_clients.py -v 2>&1 | tee "$log"
# unittest ends with "Ran N tests" and "OK", "OK (skipped=S)" or
# "FAILED (failures=F, errors=E, skipped=S)"; a skipped client counts as
# neither passed nor failed.
ran=$(sed -nE 's/^Ran ([0-9]+) tests?.*/\1/p' "$log" | tail -1)
result=$(grep -E '^(OK|FAILED)' "$log" | tail -1)
rm -f "$log"
[ -n "$ran" ] && [ -n "$result" ] || exit 1
count() { echo "$result" | sed -nE "s/.*$1=([0-9]+).*/\1/p"; }
failures=$(count failures)
errors=$(count errors)
skipped=$(count skipped)
bad=$(( ${failures:-0} + ${errors:-0} ))
record $(( ran - bad - ${skipped:-0} )) "$bad"
