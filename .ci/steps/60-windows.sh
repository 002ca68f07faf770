#!/usr/bin/env bash
# Cross-builds hexcheck.exe with MinGW-w64 and runs the tests under wine; the
# report it writes must be the Linux build's, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ googletest libgtest-dev g++-mingw-w64-x86-64 wine wine64

# A wine of its own: CI may run as root, with no display and no earlier wine setup.
WINEPREFIX=$(mktemp -d)/wine
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
example=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$(dirname "$WINEPREFIX")" "$example"' EXIT
wine wineboot --init >/dev/null 2>&1 || { echo "60-windows: wineboot --init failed" >&2; exit 1; }
"$wineserver" -w

cmake --workflow --preset windows

cmake --preset release >/dev/null
cmake --build --preset release --target hexcheck >/dev/null
mkdir "$example/linux" "$example/windows"
for system in linux windows; do
  cp examples/ASM.txt "$example/$system/"
done
(cd "$example/linux" && "$OLDPWD/build/release/hexcheck" >/dev/null)
(cd "$example/windows" && wine "$OLDPWD/build/windows/hexcheck.exe" >/dev/null)
cmp "$example/linux/result.txt" "$example/windows/result.txt"
echo "60-windows: the tests pass under wine; the example's report is the Linux one, byte for byte"
