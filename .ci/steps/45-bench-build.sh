#!/usr/bin/env bash
# Builds the benchmarks and runs the bench script once on a small listing:
# that it works, not how fast (CI machines are shared and the timing noisy).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
need_packages libbenchmark-dev python3
RUNS=1 bench/run_bench.sh 100000
