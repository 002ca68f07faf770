#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer (plus
# libstdc++'s assertions) and runs the whole test suite there: the "sanitize" presets.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages clang libclang-rt-14-dev cmake make gettext locales googletest libgtest-dev

rm -rf build/sanitize
cmake --workflow --preset sanitize
