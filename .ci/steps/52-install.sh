#!/usr/bin/env bash
# `cmake --install` of the release build puts the program, the manual page, the message
# catalogues and the documents where the README says, and nothing else; the installed program
# tells this version.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make gettext locales g++ googletest libgtest-dev gzip

build=build/release
cmake --preset release >/dev/null
cmake --build --preset release --target hexcheck >/dev/null

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/hexcheck
share/doc/hexcheck/ASM.txt
share/doc/hexcheck/README.md
share/doc/hexcheck/changelog.gz
share/doc/hexcheck/copyright
share/locale/de/LC_MESSAGES/hexcheck.mo
share/locale/fr/LC_MESSAGES/hexcheck.mo
share/man/man1/hexcheck.1.gz"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  printf '52-install: cmake --install gave\n%s\ninstead of\n%s\n' "$installed" "$expected" >&2
  exit 1
fi
[ "$("$prefix/bin/hexcheck" --version)" = "hexcheck $(hexcheck_version)" ]
echo "52-install: cmake --install gives the program, the manual page, the catalogues and the documentation"
