#!/usr/bin/env bash
# The release: `cmake --workflow --preset dist` in two clones of this commit, in folders of
# different names, one after the other; the second in another time zone, with another umask and
# locale, and without running the tests the first ran. Every file in their build/dist/ must be
# the same, byte for byte (diffoscope shows where not), the list of files the one a release
# publishes, and the ZIP must hold the web page. The first run's files are left in build/dist/
# for the steps after this one, which check what the files hold.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ googletest libgtest-dev git file dpkg-dev rpm gzip mandoc \
  g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine wine64 xvfb locales \
  emscripten nodejs chromium chromium-driver python3-selenium poppler-utils strip-nondeterminism diffoscope

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "80-dist: files differ from the commit: this checks commit $commit as it is committed" >&2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$work/first/hexcheck
second=$work/second-folder/hexcheck-elsewhere
for clone in "$first" "$second"; do
  git clone --quiet --no-hardlinks "$PWD" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
done

start=$(date +%s)
(cd "$first" && umask 022 && TZ=UTC LC_ALL=C cmake --workflow --preset dist)
middle=$(date +%s)
(cd "$second" && umask 077 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 &&
  cmake --preset dist -DHEXCHECK_DIST_TESTS=OFF >/dev/null && cmake --workflow --preset dist)
end=$(date +%s)
echo "80-dist: the first run took $((middle - start)) s, the second (no tests) $((end - middle)) s"

if ! diff -r "$first/build/dist" "$second/build/dist" >/dev/null; then
  echo "80-dist: the two runs gave different files:" >&2
  diffoscope --no-progress --exclude-directory-metadata=yes --text - "$first/build/dist" "$second/build/dist" | head -n 300 >&2 || true
  exit 1
fi
echo "80-dist: both runs gave the same files:"
cat "$first/build/dist/SHA256SUMS"

version=$(hexcheck_version)
expected="BUILDINFO
SHA256SUMS
hexcheck-$version-1.aarch64.rpm
hexcheck-$version-1.x86_64.rpm
hexcheck-$version-win64.zip
hexcheck-$version.tar.gz
hexcheck-web.html
hexcheck_${version}_amd64.deb
hexcheck_${version}_arm64.deb"
made=$(cd "$first/build/dist" && ls -A | LC_ALL=C sort)
if [ "$made" != "$expected" ]; then
  printf '80-dist: build/dist/ holds\n%s\ninstead of\n%s\n' "$made" "$expected" >&2
  exit 1
fi
(cd "$first/build/dist" && sha256sum --check --strict --quiet SHA256SUMS)
sums=$(awk '{print $2}' "$first/build/dist/SHA256SUMS")
[ "$sums" = "$(grep -vx SHA256SUMS <<<"$expected")" ] ||
  { echo "80-dist: SHA256SUMS does not name every other file once" >&2; exit 1; }

zip=$first/build/dist/hexcheck-$version-win64.zip
unzip -p "$zip" "hexcheck-$version-win64/hexcheck-web.html" | cmp - "$first/build/dist/hexcheck-web.html" ||
  { echo "80-dist: the ZIP does not hold hexcheck-web.html" >&2; exit 1; }
grep -q "<meta name=\"generator\" content=\"hexcheck $version\">" "$first/build/dist/hexcheck-web.html" ||
  { echo "80-dist: hexcheck-web.html does not name version $version" >&2; exit 1; }
grep -qx "hexcheck $version" "$first/build/dist/BUILDINFO" ||
  { echo "80-dist: BUILDINFO does not name version $version" >&2; exit 1; }
echo "80-dist: build/dist/ holds every release file, the ZIP the web page"

rm -rf build/dist
mkdir -p build
cp -a "$first/build/dist" build/dist
