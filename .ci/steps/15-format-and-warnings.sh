#!/usr/bin/env bash
# The tree stays formatted and free of warnings: every C++ file as the committed .clang-format
# lays it out, and every target (the tests, the bench and the fuzz target with them) built with
# g++ and with clang++, each warning an error.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages clang-format clang libclang-rt-14-dev cmake make g++ googletest libgtest-dev \
  libbenchmark-dev

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}" ||
  { echo "15-format-and-warnings: run clang-format -i on the files above" >&2; exit 1; }
echo "15-format-and-warnings: ${#sources[@]} C++ files are formatted"

for compiler in g++ clang++; do
  build=build/warnings-$compiler
  extra=()
  [ "$compiler" = clang++ ] && extra=(-DHEXCHECK_FUZZ=ON)
  rm -rf "$build"
  CXX=$compiler cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DHEXCHECK_BENCH=ON "${extra[@]}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null 2>"$build.log" ||
    { cat "$build.log" >&2; echo "15-format-and-warnings: $compiler warns or fails" >&2; exit 1; }
  rm -f "$build.log"
  echo "15-format-and-warnings: every target builds with $compiler without a warning"
done
