#!/usr/bin/env bash
# Builds hexcheck in Release and times it against `cat ASM.txt > result.txt`
# on generated listings of each given number of lines (by default 10^5, 10^6
# and 10^7). RUNS (default 5) sets the runs of each; the report of the
# 10^6-line listing must match bench/report_1000000.sha256.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HEXCHECK_BENCH_BUILD:-$root/build-bench}
(($#)) || set -- 100000 1000000 10000000

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEXCHECK_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j --target hexcheck make_listing time_run hexcheck_micro_bench >/dev/null

folder=$(mktemp -d "${TMPDIR:-/tmp}/hexcheck-bench-XXXXXX")
trap 'rm -rf "$folder"' EXIT
cpu=$(grep -m1 '^model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')
echo "machine: ${cpu:-unknown CPU}, $(nproc) cores; $(uname -sr)"
python3 "$root/bench/measure.py" --hexcheck "$build/hexcheck" --make-listing "$build/bench/make_listing" \
  --time-run "$build/bench/time_run" \
  --folder "$folder" --runs "${RUNS:-5}" --checksum "1000000=$root/bench/report_1000000.sha256" "$@"
