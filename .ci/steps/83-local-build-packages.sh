#!/usr/bin/env bash
# The packages of a build that names no contact and no home page: they say they are a local
# build, name the reserved local-build@example.invalid, no Homepage and no URL, and are as clean
# for lintian and rpmlint as the published ones, the missing URL aside.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake make g++ dpkg-dev file rpm lintian rpmlint

build=build/local-packages
rm -rf "$build"
cmake -S . -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null
(cd "$build" && cpack -G 'DEB;RPM' >/dev/null)
version=$(hexcheck_version)
deb=$build/hexcheck_${version}_amd64.deb
rpm_file=$build/hexcheck-$version-1.x86_64.rpm
local_contact='hexcheck local build <local-build@example.invalid>'

[ "$(dpkg-deb -f "$deb" Maintainer)" = "$local_contact" ] ||
  { echo "83-local-build-packages: $deb: Maintainer: $(dpkg-deb -f "$deb" Maintainer)" >&2; exit 1; }
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] ||
  { echo "83-local-build-packages: $deb names a home page" >&2; exit 1; }
dpkg-deb -f "$deb" Description | grep -q 'This is a local build, not a published release' ||
  { echo "83-local-build-packages: $deb does not say it is a local build" >&2; exit 1; }
[ "$(rpm -qp --qf '%{PACKAGER}|%{URL}' "$rpm_file")" = "$local_contact|(none)" ] ||
  { echo "83-local-build-packages: $rpm_file names a contact or a home page" >&2; exit 1; }
rpm -qp --qf '%{DESCRIPTION}' "$rpm_file" | grep -q 'This is a local build, not a published release' ||
  { echo "83-local-build-packages: $rpm_file does not say it is a local build" >&2; exit 1; }
lint_deb "$deb"
lint_rpm "$rpm_file"
echo "83-local-build-packages: unset, the packages say they are a local build and name no one"
