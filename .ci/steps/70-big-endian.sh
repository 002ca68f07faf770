#!/usr/bin/env bash
# Cross-builds for Linux on s390x, a big-endian processor, and runs the tests under qemu's user
# mode (the s390x workflow); the reports of the example and of a generated listing of 10^5 lines
# must be the x86-64 build's, byte for byte, and the program hardened. The processors a release
# is built for are the dist step's.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make gettext locales g++ googletest libgtest-dev g++-s390x-linux-gnu qemu-user devscripts \
  binutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset release >/dev/null
cmake --build build/release --target hexcheck -j 4 >/dev/null
c++ -std=c++20 -O2 -o "$work/make_listing" bench/make_listing.cpp
"$work/make_listing" 100000 "$work/bench.txt"

rm -rf build/s390x
start=$(date +%s)
cmake --workflow --preset s390x
echo "70-big-endian: cmake --workflow --preset s390x took $(($(date +%s) - start)) s"

same_reports "$work/bench.txt" x86-64 "$PWD/build/release/hexcheck" \
  -- s390x qemu-s390x -L /usr/s390x-linux-gnu "$PWD/build/s390x/hexcheck"
check_hardening build/s390x/hexcheck
