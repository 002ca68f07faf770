#!/usr/bin/env bash
# Builds hexcheck in Release and times it: each shape of listing (SHAPE_LINES
# lines each, default 2,000,000; 0 leaves them out) against its I/O floor, and
# the typed listing at each given number of lines (by default 10^5, 10^6 and
# 10^7; 0 alone leaves them out) against `cat ASM.txt > result.txt`, and the whole process on typed
# listings of 100, 2,000 and 20,000 lines against cat (STARTUP_RUNS rounds,
# default 41; 0 leaves them out). RUNS (default 5) sets the runs of each,
# FIRST_RUNS (default 15) those of each shape without an earlier report, and
# IDLE_RUNS (default 5; 0 leaves them out) those of the report form's first
# runs after idling, where the machine hands free memory back to its host. First,
# where valgrind is installed (COUNT=0 leaves it out), the instructions a line
# of every shape, counted by callgrind, for hexcheck and for a build of it
# without its AVX2 forms (bench/hexcheck_ssse3). Every report with a checksum
# in bench/report_checksums.txt must match, and the two builds' reports each other.
# VERSUS, a list of cmake settings (e.g. -DHEXCHECK_HARDENING=OFF), builds
# hexcheck once more with them in ${build}-versus and times the two builds in
# the same rounds. Exit status: 1 for a report that differs, 3 for a missed
# bound (NO_BOUNDS=1 only prints them). BEFORE=PATH times that hexcheck (say,
# a build of the commit before a change) in the same way instead; BEFORE="PATH
# PATH ..." times each of them so, all in the same rounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HEXCHECK_BENCH_BUILD:-$root/build-bench}
(($#)) || set -- 100000 1000000 10000000

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEXCHECK_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j 4 --target hexcheck make_listing time_run record_memory all_but_hex \
  hexcheck_micro_bench hexcheck_fast_form hexcheck_ssse3 hexcheck_fast_form_ssse3 >/dev/null

folder=$(mktemp -d "${TMPDIR:-/tmp}/hexcheck-bench-XXXXXX")
trap 'rm -rf "$folder"' EXIT
cpu=$(grep -m1 '^model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')
echo "machine: ${cpu:-unknown CPU}, $(nproc) cores; $(uname -sr); load average $(cut -d' ' -f1-3 /proc/loadavg)"
options=(--startup-runs "${STARTUP_RUNS:-41}" --first-runs "${FIRST_RUNS:-15}"
  --idle-runs "${IDLE_RUNS:-5}")
[ "${NO_BOUNDS:-0}" = 1 ] && options+=(--no-bounds)
# Instructions a line, where valgrind is installed, also without the AVX2 forms.
if [ "${COUNT:-1}" = 1 ] && command -v valgrind >/dev/null; then
  options+=(--valgrind "$(command -v valgrind)" --hexcheck-ssse3 "$build/bench/hexcheck_ssse3"
    --form "$("$build/tests/support/hexcheck_fast_form")"
    --form-ssse3 "$("$build/bench/hexcheck_fast_form_ssse3")")
fi
if [ -n "${VERSUS:-}" ]; then
  read -ra settings <<<"$VERSUS"
  cmake -S "$root" -B "$build-versus" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    "${settings[@]}" >/dev/null
  cmake --build "$build-versus" -j 4 --target hexcheck >/dev/null
  options+=(--versus "$build-versus/hexcheck")
  echo "the other build: $VERSUS"
elif [ -n "${BEFORE:-}" ]; then
  read -ra befores <<<"$BEFORE"
  for before in "${befores[@]}"; do
    options+=(--versus "$before")
  done
  echo "the other builds: $BEFORE"
fi
python3 "$root/bench/measure.py" --hexcheck "$build/hexcheck" --make-listing "$build/bench/make_listing" \
  --time-run "$build/tests/support/time_run" --record-memory "$build/bench/record_memory" \
  --all-but-hex "$build/bench/all_but_hex" \
  --folder "$folder" --runs "${RUNS:-5}" \
  --shape-lines "${SHAPE_LINES:-2000000}" --checksums "$root/bench/report_checksums.txt" \
  "${options[@]}" "$@"
