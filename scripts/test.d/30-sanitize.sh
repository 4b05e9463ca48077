#!/usr/bin/env bash
# The unit tests once more, built with AddressSanitizer and UBSan (gcc), in
# their own build directory. Integration tests (label "integration") are
# left to the plain build: they are slow under the sanitizers and exercise
# the same code.
set -uo pipefail
. scripts/lib.sh
ensure_packages build-essential cmake zlib1g-dev googletest libgtest-dev libgmock-dev \
  || exit 1
ensure_sqlite_source || exit 1
build_linux build-asan -DDIDEDUDU_SANITIZE=ON || exit 1
# Any sanitizer report ends the test process with a failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=$(mktemp)
(cd build-asan && ctest --output-on-failure -j2 --timeout 600 -LE integration) |
  tee "$log"
record_ctest_summary "$log"
status=$?
rm -f "$log"
exit "$status"
