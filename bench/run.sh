#!/usr/bin/env bash
# Builds the program and the benchmarks in release mode (build-bench) and
# prints the result table: each of our figures beside its reference,
# measured in the same run, with the ratio and the target.
#   bench/run.sh            the full run (a few minutes)
#   bench/run.sh --quick    a short smoke run with small sizes
#   bench/run.sh --record   also writes the table into bench/RESULTS.md
# Benchmarks report; they never fail a build. Run as root, it installs
# what it needs (socat for the relay reference) first.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

quick=0
record=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    --record) record=1 ;;
    *) echo "usage: bench/run.sh [--quick] [--record]" >&2; exit 64 ;;
  esac
done

ensure_packages build-essential cmake zlib1g-dev python3 socat
ensure_sqlite_source || exit 1
dir=build-bench
log=$(mktemp)
ensure_build_libraries || exit 1
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDIDEDUDU_TESTS=OFF \
         -DDIDEDUDU_BENCH=ON &&
       cmake --build "$dir" --target didedudu startup_bench query_bench \
         qeq_tail_bench inflate_only -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "bench: build failed" >&2
  exit 1
fi
rm -f "$log"

if [ "$quick" -eq 1 ]; then
  startup_args=(--runs 10)
  process_args=(--runs 20)
  query_args=(--rounds 30)
  tail_args=(--rounds 1)
  relay_args=(--down-mib 32 --up-mib 8 --rounds 1 --pings 300)
  tls_args=(--down-mib 16 --rounds 3 --pings 200)
  slow_args=(--rounds 1)
  reply_args=(--pings 300)
  compress_args=(--text-mib 16 --burst-mib 1)
else
  startup_args=(--runs 60)
  process_args=(--runs 100)
  query_args=(--rounds 300)
  tail_args=(--rounds 5)
  relay_args=(--down-mib 64 --up-mib 64 --rounds 3 --pings 3000)
  tls_args=(--down-mib 128 --rounds 3 --pings 2000)
  slow_args=(--rounds 3)
  reply_args=(--pings 3000)
  compress_args=(--text-mib 64 --burst-mib 5)
fi

rows=$(mktemp)
details=$(mktemp)
trap 'rm -f "$rows" "$details"' EXIT

machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), Linux $(uname -r)"
echo "machine: $machine"
echo "commit:  $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
echo
{
  echo "| Measure | Ours | Reference | Ratio | Target | Met |"
  echo "|---|---|---|---|---|---|"
} | tee "$rows"
# Each part reports on its own; one that fails leaves a note and the rest
# still runs.
"$dir/bench/startup_bench" "${startup_args[@]}" 2>>"$details" | tee -a "$rows" ||
  echo "| start-up | failed | | | | |" | tee -a "$rows"
python3 bench/process_start.py --proxy "$dir/didedudu" "${process_args[@]}" \
  2>>"$details" | tee -a "$rows" ||
  echo "| process start | failed | | | | |" | tee -a "$rows"
"$dir/bench/query_bench" "${query_args[@]}" 2>>"$details" | tee -a "$rows" ||
  echo "| query latency | failed | | | | |" | tee -a "$rows"
"$dir/bench/qeq_tail_bench" "${tail_args[@]}" 2>>"$details" | tee -a "$rows" ||
  echo "| qeq hostile tails | failed | | | | |" | tee -a "$rows"
if command -v socat >/dev/null; then
  python3 bench/relay_bench.py --proxy "$dir/didedudu" "${relay_args[@]}" \
    2>>"$details" | tee -a "$rows" ||
    echo "| relay | failed (see details) | | | | |" | tee -a "$rows"
  python3 bench/relay_bench.py --proxy "$dir/didedudu" --tls "${tls_args[@]}" \
    2>>"$details" | tee -a "$rows" ||
    echo "| TLS relay | failed (see details) | | | | |" | tee -a "$rows"
else
  echo "| relay | skipped: socat is not installed | | | | |" | tee -a "$rows"
fi
DIDEDUDU_BINARY="$dir/didedudu" python3 bench/keep_link_memory.py \
  2>>"$details" | tee -a "$rows" ||
  echo "| kept link memory | failed (see details) | | | | |" | tee -a "$rows"
python3 bench/slow_query_bench.py --proxy "$dir/didedudu" "${slow_args[@]}" \
  2>>"$details" | tee -a "$rows" ||
  echo "| slow queries beside a live game | failed (see details) | | | | |" |
  tee -a "$rows"
python3 bench/query_reply_bench.py --proxy "$dir/didedudu" \
  --query-bench "$dir/bench/query_bench" "${reply_args[@]}" 2>>"$details" |
  tee -a "$rows" ||
  echo "| query reply through the proxy | failed (see details) | | | | |" |
  tee -a "$rows"
python3 bench/compression_bench.py --proxy "$dir/didedudu" \
  --inflate-only "$dir/bench/inflate_only" "${compress_args[@]}" \
  2>>"$details" | tee -a "$rows" ||
  echo "| compressed game text | failed (see details) | | | | |" | tee -a "$rows"
echo
cat "$details"

if [ "$record" -eq 1 ]; then
  # Replaces what stands between the two markers in RESULTS.md; the
  # notes around them stay.
  python3 - "$rows" "$details" "$machine" <<'EOF'
import datetime, subprocess, sys
rows, details, machine = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3]
commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"],
                        capture_output=True, text=True).stdout.strip()
block = ("<!-- results begin -->\n"
         "Machine: %s. Commit %s, %s.\n\n%s\n```\n%s```\n"
         "<!-- results end -->" % (machine, commit or "?",
                                   datetime.date.today().isoformat(), rows, details))
path = "bench/RESULTS.md"
try:
    text = open(path).read()
except FileNotFoundError:
    text = "# Benchmark results\n\n<!-- results begin -->\n<!-- results end -->\n"
begin, end = text.index("<!-- results begin -->"), text.index("<!-- results end -->")
text = text[:begin] + block + text[end + len("<!-- results end -->"):]
open(path, "w").write(text)
print("recorded in " + path)
EOF
fi
