#!/usr/bin/env bash
# Builds the program alone without GoogleTest, installs into a temporary prefix,
# builds the Debian package and installs it for real, and builds the RPM; the
# program must be hardened, the .deb lintian-clean and the RPM rpmlint-clean.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ googletest libgtest-dev dpkg-dev file man-db rpm lintian rpmlint \
  devscripts binutils gzip

# Building only the program does not look for GoogleTest, even where it is installed.
rm -rf build/program
cmake -S . -B build/program -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build build/program -j 4 >/dev/null
if grep -i gtest build/program/CMakeCache.txt | grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:'; then
  echo "50-package: with BUILD_TESTING=OFF the configure step looked for GoogleTest" >&2
  exit 1
fi
echo "50-package: with BUILD_TESTING=OFF the program builds without GoogleTest"

version=$(sed -n 's/^project(hexcheck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
build=build/release
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/hexcheck
share/doc/hexcheck/ASM.txt
share/doc/hexcheck/README.md
share/doc/hexcheck/changelog.gz
share/doc/hexcheck/copyright
share/man/man1/hexcheck.1.gz"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  printf '50-package: cmake --install gave\n%s\ninstead of\n%s\n' "$installed" "$expected" >&2
  exit 1
fi
[ "$("$prefix/bin/hexcheck" --version)" = "hexcheck $version" ]
echo "50-package: cmake --install gives the program, the manual page and the documentation"
check_hardening "$build/hexcheck"

rm -f "$build"/hexcheck_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$build/hexcheck_${version}_amd64.deb"
[ -f "$deb" ] || { echo "50-package: no $deb" >&2; exit 1; }
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Section | grep -qx utils
dpkg-deb -f "$deb" Depends | grep -q libc6
lint_deb "$deb"
packaged=$(mktemp -d)
trap 'rm -rf "$prefix" "$packaged"' EXIT
dpkg-deb -x "$deb" "$packaged"
check_hardening "$packaged/usr/bin/hexcheck"

rm -f "$build"/hexcheck-*.rpm
(cd "$build" && cpack -G RPM >/dev/null)
rpm_file="$build/hexcheck-${version}-1.x86_64.rpm"
[ -f "$rpm_file" ] || { echo "50-package: no $rpm_file" >&2; exit 1; }
rpm -qpil "$rpm_file"
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | LC_ALL=C sort)
rpm_files=$(rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm_file" |
  awk '$1 !~ /^d/ {print $2}' | LC_ALL=C sort)
if [ "$rpm_files" != "$deb_files" ]; then
  printf '50-package: the RPM holds\n%s\nand the .deb\n%s\n' "$rpm_files" "$deb_files" >&2
  exit 1
fi
echo "50-package: $rpm_file holds the files of $deb"
lint_rpm "$rpm_file"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if dpkg -s hexcheck >/dev/null 2>&1; then
  echo "50-package: hexcheck is already installed here; not installing the package over it" >&2
  exit 1
fi
# Some images keep dpkg from installing manual pages; this one must land.
$sudo dpkg -i --path-include='/usr/share/man/man1/hexcheck.1*' "$deb"
trap '$sudo dpkg -r hexcheck >/dev/null; rm -rf "$prefix" "$packaged"' EXIT
[ "$(command -v hexcheck)" = /usr/bin/hexcheck ]
[ "$(hexcheck --version)" = "hexcheck $version" ]
MANPAGER=cat MANWIDTH=80 man hexcheck >"$prefix/man.txt"
grep -q "listing typed in as hex text" "$prefix/man.txt"
echo "50-package: $deb installs; hexcheck --version and man hexcheck work"
