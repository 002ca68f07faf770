#!/usr/bin/env bash
# Builds the benchmarks and runs the bench script once: that it works, that the
# reports of the listings it runs match their checksums and the build without
# the AVX2 forms writes the same reports, not how fast (CI machines are shared
# and the timing noisy, so missed bounds are only printed; the instructions a
# line, which callgrind counts whatever the load, are printed too).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
need_packages libbenchmark-dev python3 valgrind gettext
RUNS=1 FIRST_RUNS=1 IDLE_RUNS=1 STARTUP_RUNS=3 NO_BOUNDS=1 bench/run_bench.sh 100000
