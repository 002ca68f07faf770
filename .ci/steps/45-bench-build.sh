#!/usr/bin/env bash
# Builds the benchmarks and runs the bench script once: that it works and that
# the reports of the listings it runs match their checksums, not how fast (CI
# machines are shared and the timing noisy, so missed bounds are only printed).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
need_packages libbenchmark-dev python3
RUNS=1 NO_BOUNDS=1 bench/run_bench.sh 100000
