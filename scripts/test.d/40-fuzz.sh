#!/usr/bin/env bash
# The libFuzzer targets (clang, ASan + UBSan), each run for a short, bounded
# time on a copy of its seed corpus: one pass or failure per fuzzer. Then
# one more check: the whole tree, tests included, built by clang in
# build-clang, which checks the lock annotations (-Wthread-safety, an
# error). A crash leaves its input in build-fuzz/artifacts/ for
# reproduction:
#   build-fuzz/fuzz/NAME build-fuzz/artifacts/NAME-crash-...
set -uo pipefail
. scripts/lib.sh
ensure_packages clang libclang-rt-14-dev cmake || exit 1
ensure_sqlite_source || exit 1
command -v clang++ >/dev/null || { echo "clang++ is missing" >&2; exit 1; }

seconds=${DIDEDUDU_FUZZ_SECONDS:-20}
log=$(mktemp)
ensure_build_libraries || exit 1
if ! { cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DDIDEDUDU_FUZZ=ON -DDIDEDUDU_TESTS=OFF &&
       cmake --build build-fuzz --target fuzzers -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "fuzz build failed" >&2
  exit 1
fi
rm -f "$log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
passed=0
failed=0
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  binary=build-fuzz/fuzz/$name
  if [ ! -x "$binary" ]; then
    echo "FAIL $name: not built"
    failed=$((failed + 1))
    continue
  fi
  cp -r "$corpus" "$work/$name"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  if "$binary" "${args[@]}" "$work/$name" >"$work/$name.log" 2>&1; then
    runs=$(grep -E '^stat::number_of_executed_units' "$work/$name.log" |
           awk '{print $2}')
    echo "PASS $name (${runs:-?} runs in ${seconds}s)"
    passed=$((passed + 1))
  else
    echo "FAIL $name:"
    grep -vE '^#[0-9]+' "$work/$name.log" | tail -40
    failed=$((failed + 1))
  fi
done
# Built, not run: the tests run in the other stages.
if { cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug \
       -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
     cmake --build build-clang -j"$(nproc)"; } >"$work/clang.log" 2>&1; then
  echo "PASS clang build (lock annotations checked)"
  passed=$((passed + 1))
else
  echo "FAIL clang build:"
  grep -E 'error' "$work/clang.log" | head -40
  failed=$((failed + 1))
fi
echo "fuzzers and clang build: $passed passed, $failed failed"
record "$passed" "$failed"
