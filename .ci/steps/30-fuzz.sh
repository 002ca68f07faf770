#!/usr/bin/env bash
# Builds the fuzz target with clang and fuzzes from a copy of the seed corpus; any crash,
# broken property, sanitizer report, leak or hang fails the step.
#   HEXCHECK_FUZZ_SECONDS  how long to fuzz (60)
#   HEXCHECK_FUZZ_FORK     fuzzing processes side by side (1)
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages clang libclang-rt-14-dev cmake make gettext

seconds=${HEXCHECK_FUZZ_SECONDS:-60}
fork=${HEXCHECK_FUZZ_FORK:-1}
build=build-fuzz
rm -rf "$build"
CXX=clang++ cmake -S . -B "$build" -DHEXCHECK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target hexcheck_fuzz

# The corpus grows while fuzzing: work on a copy, so that the repository stays as it was.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$build/artifacts"
cp fuzz/corpus/* "$work/corpus/"

options=(-max_total_time="$seconds" -max_len=70000 -timeout=20 -dict=fuzz/hexcheck.dict
  -artifact_prefix="$build/artifacts/" -print_final_stats=1)
((fork > 1)) && options+=(-fork="$fork")
if ! "$build/fuzz/hexcheck_fuzz" "${options[@]}" "$work/corpus"; then
  echo "30-fuzz.sh: the fuzzer found a fault; its input is in $build/artifacts/" >&2
  ls -l "$build/artifacts/" >&2
  exit 1
fi
