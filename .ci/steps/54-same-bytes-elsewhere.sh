#!/usr/bin/env bash
# Builds outside the release give the same bytes in other folders too: cmake/Reproducible.cmake's
# settings, each of which this fails without. Two clones of this commit in folders of different
# names build, each in a build folder of its own name outside the clone, the program with debug
# information (RelWithDebInfo: the folders' paths would be in it), and in the clone the windows
# preset's programs without SOURCE_DATE_EPOCH (the linker would stamp them with the time).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ git g++-mingw-w64-x86-64 mandoc

commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in one another-folder; do
  clone=$work/$name/hexcheck
  git clone --quiet --no-hardlinks "$PWD" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  cmake -S "$clone" -B "$work/$name/build-$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$work/$name/build-$name" -j 4 >/dev/null
  (cd "$clone" && env -u SOURCE_DATE_EPOCH cmake --preset windows -DBUILD_TESTING=OFF >/dev/null &&
    env -u SOURCE_DATE_EPOCH cmake --build --preset windows -j 4 >/dev/null)
done
same() {
  cmp "$work/one/$1" "$work/another-folder/$2" ||
    { echo "54-same-bytes-elsewhere: $1 differs from its build in another folder" >&2; exit 1; }
}
same build-one/hexcheck build-another-folder/hexcheck
same hexcheck/build/windows/hexcheck.exe hexcheck/build/windows/hexcheck.exe
same hexcheck/build/windows/hexcheckw.exe hexcheck/build/windows/hexcheckw.exe
echo "54-same-bytes-elsewhere: a build with debug information and the Windows programs are the same elsewhere"
