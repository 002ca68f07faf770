#!/usr/bin/env bash
# The Windows ZIP that the dist step left in build/dist/: its files are the ones
# packaging/windows-zip-files.txt lists, the texts end their lines with CR LF for Notepad,
# README.txt names each file and no file that the ZIP lacks, and the page is the published one.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages unzip

version=$(hexcheck_version)
zip=build/dist/hexcheck-$version-win64.zip
folder=hexcheck-$version-win64
[ -f "$zip" ] || { echo "86-zip: no $zip: the dist step makes it" >&2; exit 1; }
unzip -l "$zip"
expected=$(grep -v '^#' packaging/windows-zip-files.txt | LC_ALL=C sort)
packed=$(unzip -Z1 "$zip" | sed -n "s|^$folder/||p" | LC_ALL=C sort)
if [ "$packed" != "$expected" ] || [ "$(unzip -Z1 "$zip" | grep -vc "^$folder/.")" -ne 0 ]; then
  printf '86-zip: %s holds\n%s\ninstead of\n%s\n' "$zip" "$(unzip -Z1 "$zip")" "$expected" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
# Notepad before Windows 10 shows a file with LF-only line ends as one line.
for text in README.txt LICENSE.txt; do
  file=$work/$folder/$text
  lines=$(tr -cd '\n' <"$file" | wc -c)
  crlf_lines=$(grep -c $'\r$' "$file" || true)
  if [ "$lines" -eq 0 ] || [ "$crlf_lines" -ne "$lines" ] || [ -n "$(tail -c 1 "$file" | tr -d '\n')" ] ||
    grep -q $'\r\r' "$file"; then
    echo "86-zip: $text in $zip has lines that do not end with CR LF" >&2
    exit 1
  fi
done
readme=$work/$folder/README.txt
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
cmp "$work/$folder/hexcheck-web.html" build/dist/hexcheck-web.html
echo "86-zip: $zip holds both programs, the documents and the web page; its texts end lines with CR LF"
