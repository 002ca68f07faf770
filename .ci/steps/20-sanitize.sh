#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer in a
# fresh folder and runs the whole test suite there; any report fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages clang libclang-rt-14-dev cmake make googletest libgtest-dev

build=build-sanitize
rm -rf "$build"
# The library's own checks catch what the sanitizers cannot see, such as an index
# past a std::array that still lands inside its struct.
CXX=clang++ cmake -S . -B "$build" -DHEXCHECK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS
cmake --build "$build" -j "$(nproc)"
# The end-to-end tests run the sanitized hexcheck too; a report there shows up in its stderr.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
