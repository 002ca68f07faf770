#!/usr/bin/env bash
# The release: `cmake --workflow --preset dist` in two clones of this commit, in folders of
# different names, one after the other, both with CI's contact and home page; the second in
# another time zone, with another umask and locale, without running the tests the first ran, and
# signing SHA256SUMS with a throwaway key. Every file in their build/dist/ but the signature must
# be the same, byte for byte (diffoscope shows where not), the list of files the one a release
# publishes, the ZIP must hold the web page, and the signature must check. The first run's files
# are left in build/dist/ for the steps after this one, which check what they hold.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make gettext locales g++ googletest libgtest-dev git file dpkg-dev rpm gzip mandoc \
  g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine wine64 xvfb libc-l10n \
  emscripten nodejs chromium chromium-driver python3-selenium poppler-utils strip-nondeterminism diffoscope \
  gnupg

# The release takes axe-core, for the page's tests, from npm's cache and never from the
# network; CI may reach the registry, so it fills the cache where the version is missing.
axe_version=$(sed -n '/"node_modules\/axe-core"/,/}/s/.*"version": "\(.*\)".*/\1/p' \
  tests/web/package-lock.json)
axe_check=$(mktemp -d)
cp tests/web/package.json tests/web/package-lock.json "$axe_check"
if ! (cd "$axe_check" && npm ci --offline --ignore-scripts --no-audit --no-fund) >/dev/null 2>&1
then
  echo "80-dist: axe-core $axe_version into npm's cache"
  npm cache add "axe-core@$axe_version"
fi
rm -rf "$axe_check"

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "80-dist: files differ from the commit: this checks commit $commit as it is committed" >&2
fi
work=$(mktemp -d)
# The second run signs SHA256SUMS with a throwaway key, in a keyring of its own.
keyring=$work/gnupg
mkdir -m 700 "$keyring"
trap 'GNUPGHOME=$keyring gpgconf --kill gpg-agent; rm -rf "$work"' EXIT
GNUPGHOME=$keyring gpg --batch --quiet --passphrase '' \
  --quick-generate-key 'hexcheck test release <test-release@example.org>' ed25519 sign never
key=$(GNUPGHOME=$keyring gpg --batch --with-colons --list-secret-keys |
  awk -F: '$1 == "fpr" {print $10; exit}')
first=$work/first/hexcheck
second=$work/second-folder/hexcheck-elsewhere
for clone in "$first" "$second"; do
  git clone --quiet --no-hardlinks "$PWD" "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
done

start=$(date +%s)
publisher=(-DHEXCHECK_CONTACT="$ci_contact" -DHEXCHECK_HOMEPAGE="$ci_homepage")
(cd "$first" && umask 022 && export TZ=UTC LC_ALL=C &&
  cmake --preset dist "${publisher[@]}" >/dev/null && cmake --workflow --preset dist)
middle=$(date +%s)
(cd "$second" && umask 077 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 &&
  export GNUPGHOME=$keyring &&
  cmake --preset dist "${publisher[@]}" -DHEXCHECK_DIST_TESTS=OFF -DHEXCHECK_SIGNING_KEY="$key" \
    >/dev/null &&
  cmake --workflow --preset dist)
end=$(date +%s)
echo "80-dist: the first run took $((middle - start)) s, the second (no tests) $((end - middle)) s"

if ! diff -r -x SHA256SUMS.asc "$first/build/dist" "$second/build/dist" >/dev/null; then
  echo "80-dist: the two runs gave different files:" >&2
  diffoscope --no-progress --exclude-directory-metadata=yes --exclude SHA256SUMS.asc --text - \
    "$first/build/dist" "$second/build/dist" | head -n 300 >&2 || true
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
grep -qxF "HEXCHECK_CONTACT $ci_contact" "$first/build/dist/BUILDINFO" &&
  grep -qxF "HEXCHECK_HOMEPAGE $ci_homepage" "$first/build/dist/BUILDINFO" ||
  { echo "80-dist: BUILDINFO does not record the contact and the home page" >&2; exit 1; }
echo "80-dist: build/dist/ holds every release file, the ZIP the web page"

# The signed run: an armoured signature of SHA256SUMS by the key, checked as the README says,
# and one that a changed list fails.
signed=$second/build/dist
head -n 1 "$signed/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' ||
  { echo "80-dist: SHA256SUMS.asc is no armoured signature" >&2; exit 1; }
(cd "$signed" && GNUPGHOME=$keyring gpg --batch --status-fd 1 --verify SHA256SUMS.asc SHA256SUMS) |
  grep -q "^\[GNUPG:\] VALIDSIG $key " ||
  { echo "80-dist: SHA256SUMS.asc is not a good signature of SHA256SUMS by $key" >&2; exit 1; }
sed 's/^./0/' "$signed/SHA256SUMS" >"$work/changed-sums"
if GNUPGHOME=$keyring gpg --batch --verify "$signed/SHA256SUMS.asc" "$work/changed-sums" 2>/dev/null; then
  echo "80-dist: SHA256SUMS.asc is a good signature of a changed SHA256SUMS too" >&2
  exit 1
fi
echo "80-dist: with HEXCHECK_SIGNING_KEY, SHA256SUMS.asc signs SHA256SUMS"

rm -rf build/dist
mkdir -p build
cp -a "$first/build/dist" build/dist
