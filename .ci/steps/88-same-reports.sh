#!/usr/bin/env bash
# The programs in the packages that the dist step left in build/dist/ write the same reports:
# those of the amd64 and arm64 Debian packages (arm64 under qemu) and hexcheck.exe from the
# Windows ZIP (under wine), on the example and on a generated listing of 10^5 lines, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages dpkg g++ qemu-user wine wine64 unzip

version=$(hexcheck_version)
work=$(mktemp -d)
# A wine of its own: CI may run as root, with no display and no earlier wine setup.
WINEPREFIX=$work/wine
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

for arch in amd64 arm64; do
  deb=build/dist/hexcheck_${version}_$arch.deb
  [ -f "$deb" ] || { echo "88-same-reports: no $deb: the dist step makes it" >&2; exit 1; }
  dpkg-deb -x "$deb" "$work/$arch"
done
unzip -q "build/dist/hexcheck-$version-win64.zip" -d "$work/win64"
c++ -std=c++20 -O2 -o "$work/make_listing" bench/make_listing.cpp
"$work/make_listing" 100000 "$work/listing.txt"
wine wineboot --init >/dev/null 2>&1 || { echo "88-same-reports: wineboot --init failed" >&2; exit 1; }
"$wineserver" -w

same_reports "$work/listing.txt" amd64 "$work/amd64/usr/bin/hexcheck" \
  -- arm64 qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/arm64/usr/bin/hexcheck" \
  -- win64 wine "$work/win64/hexcheck-$version-win64/hexcheck.exe"
