#!/usr/bin/env bash
# The program alone builds with cmake, make and g++, without GoogleTest: with BUILD_TESTING=OFF
# the configure step does not even look for it, where it is installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make gettext locales g++ googletest libgtest-dev

rm -rf build/program
cmake -S . -B build/program -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build build/program -j 4 >/dev/null
if grep -i gtest build/program/CMakeCache.txt | grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:'; then
  echo "50-program-alone: with BUILD_TESTING=OFF the configure step looked for GoogleTest" >&2
  exit 1
fi
[ "$(build/program/hexcheck --version)" = "hexcheck $(hexcheck_version)" ]
echo "50-program-alone: with BUILD_TESTING=OFF the program builds without GoogleTest"
