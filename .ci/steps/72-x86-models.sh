#!/usr/bin/env bash
# Runs the unit and end-to-end tests on x86-64 processors that lack what the
# fast forms are built for, under qemu's user mode: qemu64 has no SSSE3, so
# everything runs the plain way, and Nehalem has SSSE3 but no AVX2. The tests
# start hexcheck through the same emulator, and each run must take the form
# its model is for (HEXCHECK_TEST_FAST_FORM), so that a run that silently
# tested the machine's own processor fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make gettext locales g++ googletest libgtest-dev qemu-user

qemu=$(command -v qemu-x86_64)
for model in qemu64:none Nehalem:ssse3; do
  IFS=: read -r cpu form <<<"$model"
  # Whatever the emulator prints of its own would reach the standard error the tests compare.
  noise=$("$qemu" -cpu "$cpu" /bin/true 2>&1) ||
    { echo "72-x86-models: qemu-x86_64 -cpu $cpu cannot run /bin/true: $noise" >&2; exit 1; }
  [ -z "$noise" ] || { echo "72-x86-models: qemu-x86_64 -cpu $cpu prints: $noise" >&2; exit 1; }

  build=build/x86-$cpu
  rm -rf "$build"
  # A system name makes it a cross build: ctest starts each test executable
  # under the emulator, and the tests start hexcheck through it.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$qemu;-cpu;$cpu" >/dev/null
  cmake --build "$build" -j 4 >/dev/null
  start=$(date +%s)
  HEXCHECK_TEST_FAST_FORM=$form ctest --test-dir "$build" --output-on-failure
  echo "72-x86-models: the tests under -cpu $cpu took $(($(date +%s) - start)) s"
  # Which form each run took, as the runs printed it.
  grep -h 'form' "$build/Testing/Temporary/LastTest.log" | sed "s/^/72-x86-models: $cpu: /"
done
