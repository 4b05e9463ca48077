#!/usr/bin/env bash
# Builds DideduDU and runs every test: each stage in scripts/test.d, in
# order. Installs what the tests need when run as root. Ends with the line
# "N passed, N failed"; exits non-zero when any test failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

passed=0
failed=0
results=$(mktemp)
export DIDEDUDU_RESULTS=$results

# record PASSED FAILED: what a stage adds to the totals.
record() { echo "$1 $2" >>"$DIDEDUDU_RESULTS"; }
export -f record

for stage in scripts/test.d/*.sh; do
  name=$(basename "$stage" .sh)
  echo "=== $name"
  if ! bash "$stage"; then
    # A stage that could not run to its end counts as one failure more.
    echo "stage $name failed to run" >&2
    record 0 1
  fi
done

while read -r p f; do
  passed=$((passed + p))
  failed=$((failed + f))
done <"$results"
rm -f "$results"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
