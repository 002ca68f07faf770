#!/usr/bin/env bash
# The Windows ZIP that the dist step left in build/dist/: its files are the ones
# packaging/windows-zip-files.txt lists, the texts end their lines with CR LF for Notepad,
# README.txt names each file and no file that the ZIP lacks, and the page is the published one.
# The same for the windows preset's own ZIP, which has no page.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages unzip cmake make g++-mingw-w64-x86-64 mandoc

version=$(hexcheck_version)
folder=hexcheck-$version-win64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check_zip ZIP FILES: ZIP holds FILES (one a line, sorted) in its folder, its texts end their
# lines with CR LF, and its README.txt names each of them and no other; unpacked into $work/NAME.
check_zip() {
  local zip=$1 expected=$2 name=$3 packed unpacked text file lines crlf_lines readme named packed_file
  [ -f "$zip" ] || { echo "86-zip: no $zip" >&2; exit 1; }
  unzip -l "$zip"
  packed=$(unzip -Z1 "$zip" | sed -n "s|^$folder/||p" | LC_ALL=C sort)
  if [ "$packed" != "$expected" ] || [ "$(unzip -Z1 "$zip" | grep -vc "^$folder/.")" -ne 0 ]; then
    printf '86-zip: %s holds\n%s\ninstead of\n%s\n' "$zip" "$(unzip -Z1 "$zip")" "$expected" >&2
    exit 1
  fi
  unpacked=$work/$name
  mkdir "$unpacked"
  unzip -q "$zip" -d "$unpacked"
  # Notepad before Windows 10 shows a file with LF-only line ends as one line.
  for text in README.txt LICENSE.txt; do
    file=$unpacked/$folder/$text
    lines=$(tr -cd '\n' <"$file" | wc -c)
    crlf_lines=$(grep -c $'\r$' "$file" || true)
    if [ "$lines" -eq 0 ] || [ "$crlf_lines" -ne "$lines" ] || [ -n "$(tail -c 1 "$file" | tr -d '\n')" ] ||
      grep -q $'\r\r' "$file"; then
      echo "86-zip: $text in $zip has lines that do not end with CR LF" >&2
      exit 1
    fi
  done
  readme=$unpacked/$folder/README.txt
  for named in $(grep -o '[A-Za-z0-9_.-]*\.\(txt\|exe\|html\|md\|png\)' "$readme" | sort -u); do
    grep -qx "$named" <<<"$packed" || [ "$named" = result.txt ] || {
      echo "86-zip: README.txt names $named, which $zip does not hold" >&2
      exit 1
    }
  done
  while read -r packed_file; do
    grep -qF "$packed_file" "$readme" ||
      { echo "86-zip: README.txt does not say what $packed_file is" >&2; exit 1; }
  done <<<"$packed"
}

all_files=$(grep -v '^#' packaging/windows-zip-files.txt | LC_ALL=C sort)
check_zip "build/dist/$folder.zip" "$all_files" dist
cmp "$work/dist/$folder/hexcheck-web.html" build/dist/hexcheck-web.html
echo "86-zip: the dist ZIP holds both programs, the documents and the web page; its texts end lines with CR LF"

# The ZIP `cmake --workflow --preset windows` packs, built here without its tests.
build=build/windows-zip
rm -rf "$build"
cmake --preset windows -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null
(cd "$build" && cpack -G ZIP >/dev/null)
check_zip "$build/$folder.zip" "$(grep -vx hexcheck-web.html <<<"$all_files")" windows-preset
echo "86-zip: the windows preset's ZIP holds no web page, and its README.txt names none"
