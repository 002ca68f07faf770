#!/usr/bin/env bash
# Cross-builds for Linux on arm64 and on s390x (big-endian) and runs the tests
# under qemu's user mode; the reports of the example and of a generated listing
# of 10^5 lines must be the x86-64 build's, byte for byte, and both programs
# hardened. Then builds the arm64 Debian package, lists it and lints it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ googletest libgtest-dev dpkg-dev \
  g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user lintian devscripts binutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset release >/dev/null
cmake --build build/release --target hexcheck -j 4 >/dev/null
c++ -std=c++20 -O2 -o "$work/make_listing" bench/make_listing.cpp
mkdir "$work/example" "$work/bench"
cp examples/ASM.txt "$work/example/"
"$work/make_listing" 100000 "$work/bench/ASM.txt"

# Runs the program given by the rest of the words in each listing's folder and
# keeps its report as result-NAME.txt.
report_all() {
  local name=$1 listing
  shift
  for listing in example bench; do
    (cd "$work/$listing" && "$@" >stdout && mv result.txt "result-$name.txt")
    [ "$(od -An -c "$work/$listing/stdout" | tr -d ' ')" = '\a' ] ||
      { echo "70-cross: $name rang no bell on the $listing listing" >&2; exit 1; }
  done
}
report_all x86-64 "$PWD/build/release/hexcheck"

for target in arm64:aarch64-linux-gnu:qemu-aarch64 s390x:s390x-linux-gnu:qemu-s390x; do
  IFS=: read -r preset triplet qemu <<<"$target"
  rm -rf "build/$preset"
  start=$(date +%s)
  cmake --workflow --preset "$preset"
  echo "70-cross: cmake --workflow --preset $preset took $(($(date +%s) - start)) s"

  report_all "$preset" "$qemu" -L "/usr/$triplet" "$PWD/build/$preset/hexcheck"
  for listing in example bench; do
    cmp "$work/$listing/result-x86-64.txt" "$work/$listing/result-$preset.txt"
  done
  echo "70-cross: the reports on $preset are the x86-64 ones, byte for byte"
  check_hardening "build/$preset/hexcheck"
done

version=$(sed -n 's/^project(hexcheck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
(cd build/arm64 && cpack -G DEB)
deb="build/arm64/hexcheck_${version}_arm64.deb"
[ -f "$deb" ] || { echo "70-cross: no $deb" >&2; exit 1; }
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ]
depends=$(dpkg-deb -f "$deb" Depends)
# The target's own packages, not the tool chain's (libc6-arm64-cross) nor qualified (libc6:arm64).
# The C++ runtime is linked into the program: the C library is all it needs.
for package in libc6; do
  grep -Eq "(^|, )${package//+/\\+} \(>= [0-9][^)]*\)(,|$)" <<<"$depends" ||
    { echo "70-cross: $deb: Depends: $depends: no versioned $package" >&2; exit 1; }
done
twice=$(sed 's/, /\n/g; s/ (.*//' <<<"$depends" | sort | uniq -d)
[ -z "$twice" ] || { echo "70-cross: $deb: Depends: $depends names $twice twice" >&2; exit 1; }
if grep -Eq 'cross|:' <<<"$depends"; then
  echo "70-cross: $deb: Depends: $depends names the tool chain's packages" >&2
  exit 1
fi
file_of_package=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/hexcheck | file -)
grep -q 'ARM aarch64' <<<"$file_of_package" ||
  { echo "70-cross: $deb holds $file_of_package" >&2; exit 1; }
echo "70-cross: $deb is for arm64 and depends on $depends"
lint_deb "$deb"
