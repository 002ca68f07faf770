#!/usr/bin/env bash
# Installs the amd64 Debian package that the dist step left in build/dist/ for real: hexcheck is
# on the PATH, tells this version, speaks German and French, and `man hexcheck` shows the manual
# page. Removes it again.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages man-db

version=$(hexcheck_version)
deb=build/dist/hexcheck_${version}_amd64.deb
[ -f "$deb" ] || { echo "84-install-deb: no $deb: the dist step makes it" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# dpkg keeps a record of a package that was removed: only one that is installed counts.
if [ "$(dpkg-query -W -f='${db:Status-Status}' hexcheck 2>/dev/null)" = installed ]; then
  echo "84-install-deb: hexcheck is already installed here; not installing the package over it" >&2
  exit 1
fi
page=$(mktemp)
# Some images keep dpkg from installing manual pages; this one must land.
$sudo dpkg -i --path-include='/usr/share/man/man1/hexcheck.1*' "$deb"
trap '$sudo dpkg -r hexcheck >/dev/null; rm -f "$page"' EXIT
[ "$(command -v hexcheck)" = /usr/bin/hexcheck ]
[ "$(hexcheck --version)" = "hexcheck $version" ]
# Its catalogues where glibc looks for them: C.UTF-8 is built into glibc, LANGUAGE picks the language.
for spoken in "de:unerwartetes Argument „-x“" "fr:argument inattendu « -x »"; do
  said=$(LC_ALL=C.UTF-8 LANGUAGE=${spoken%%:*} hexcheck -x 2>&1 || true)
  [ "${said#hexcheck: }" != "${said}" ] && [[ $said == *"${spoken#*:}"* ]] ||
    { echo "84-install-deb: LANGUAGE=${spoken%%:*} hexcheck -x said: $said" >&2; exit 1; }
done
MANPAGER=cat MANWIDTH=80 man hexcheck >"$page"
grep -q "listing typed in as hex text" "$page"
echo "84-install-deb: $deb installs; hexcheck --version, its German and French, and man hexcheck work"
