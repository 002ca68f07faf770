#!/usr/bin/env bash
# Cross-builds hexcheck.exe and hexcheckw.exe with MinGW-w64 and runs the tests
# under wine, the message boxes in a virtual X display; the report must be the
# Linux build's, byte for byte. Then builds the ZIP and lists it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ googletest libgtest-dev g++-mingw-w64-x86-64 wine wine64 \
  xvfb mandoc unzip locales

# A wine of its own: CI may run as root, with no display and no earlier wine setup.
WINEPREFIX=$(mktemp -d)/wine
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
example=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$(dirname "$WINEPREFIX")" "$example"' EXIT
wine wineboot --init >/dev/null 2>&1 || { echo "60-windows: wineboot --init failed" >&2; exit 1; }
"$wineserver" -w

rm -f build/windows/hexcheck-*-win64.zip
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

version=$(sed -n 's/^project(hexcheck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=build/windows/hexcheck-$version-win64.zip
[ -f "$zip" ] || { echo "60-windows: no $zip" >&2; exit 1; }
unzip -l "$zip"
expected="ASM.txt
LICENSE
README.txt
hexcheck.exe
hexcheck.html
hexcheckw.exe"
packed=$(unzip -Z1 "$zip" | sed -n "s|^hexcheck-$version-win64/||p" | LC_ALL=C sort)
if [ "$packed" != "$expected" ]; then
  printf '60-windows: %s holds\n%s\ninstead of\n%s\n' "$zip" "$packed" "$expected" >&2
  exit 1
fi
# Notepad before Windows 10 shows a file with LF-only line ends as one line.
readme=$(mktemp)
unzip -p "$zip" "hexcheck-$version-win64/README.txt" >"$readme"
lines=$(tr -cd '\n' <"$readme" | wc -c)
crlf_lines=$(grep -c $'\r$' "$readme" || true)
if [ "$lines" -eq 0 ] || [ "$crlf_lines" -ne "$lines" ] || [ -n "$(tail -c 1 "$readme" | tr -d '\n')" ] ||
  grep -q $'\r\r' "$readme"; then
  echo "60-windows: README.txt in $zip has lines that do not end with CR LF" >&2
  rm -f "$readme"
  exit 1
fi
# Every file it names by an extension of the ZIP's own is in the ZIP.
for named in $(grep -o '[A-Za-z0-9_.-]*\.\(txt\|exe\|html\|md\|png\)' "$readme" | sort -u); do
  grep -qx "$named" <<<"$packed" || [ "$named" = result.txt ] || {
    echo "60-windows: README.txt names $named, which $zip does not hold" >&2
    rm -f "$readme"
    exit 1
  }
done
rm -f "$readme"
echo "60-windows: $zip holds both programs and the documents, README.txt with CR LF line ends"
