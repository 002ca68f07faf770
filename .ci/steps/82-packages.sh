#!/usr/bin/env bash
# The Debian packages and RPMs that the dist step left in build/dist/, as they would be
# published: each .deb lintian-clean and each RPM rpmlint-clean, their programs hardened and for
# their processor and needing no glibc newer than Ubuntu 22.04's, the arm64 package depending on
# the target's libraries, each RPM holding its .deb's files, and the installed README linking
# only files installed beside it and starting with using the program.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages dpkg-dev file rpm rpm2cpio cpio lintian rpmlint devscripts binutils

version=$(hexcheck_version)
dist=build/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files of a package that are not folders, one a line, sorted.
deb_files() {
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | LC_ALL=C sort
}
rpm_files() {
  rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$1" | awk '$1 !~ /^d/ {print $2}' | LC_ALL=C sort
}

for target in amd64:x86_64:x86-64 arm64:aarch64:'ARM aarch64'; do
  IFS=: read -r arch rpm_arch machine <<<"$target"
  deb=$dist/hexcheck_${version}_$arch.deb
  rpm_file=$dist/hexcheck-$version-1.$rpm_arch.rpm
  for package in "$deb" "$rpm_file"; do
    [ -f "$package" ] || { echo "82-packages: no $package: the dist step makes it" >&2; exit 1; }
  done

  dpkg-deb -I "$deb"
  dpkg-deb -c "$deb"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ]
  dpkg-deb -f "$deb" Section | grep -qx utils
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$ci_contact" ] &&
    [ "$(dpkg-deb -f "$deb" Homepage)" = "$ci_homepage" ] ||
    { echo "82-packages: $deb does not name the contact and the home page it was given" >&2; exit 1; }
  if dpkg-deb -f "$deb" Description | grep -q 'local build'; then
    echo "82-packages: $deb, built with a contact, calls itself a local build" >&2
    exit 1
  fi
  depends=$(dpkg-deb -f "$deb" Depends)
  # Each a versioned package of the target, libc6 among them; not the tool chain's
  # (libc6-arm64-cross) nor qualified (libc6:arm64).
  grep -Eq '(^|, )libc6 \(>= [0-9][^)]*\)(,|$)' <<<"$depends" ||
    { echo "82-packages: $deb: Depends: $depends: no versioned libc6" >&2; exit 1; }
  unversioned=$(sed 's/, /\n/g' <<<"$depends" | grep -Ev '^[a-z0-9.+-]+ \(>= [0-9][^)]*\)$' || true)
  [ -z "$unversioned" ] ||
    { echo "82-packages: $deb: Depends: $depends: $unversioned has no version" >&2; exit 1; }
  # The C++ runtime is linked into the program.
  if grep -Eq '(^|, )libstdc\+\+' <<<"$depends"; then
    echo "82-packages: $deb: Depends: $depends names the C++ runtime, which is linked in" >&2
    exit 1
  fi
  twice=$(sed 's/, /\n/g; s/ (.*//' <<<"$depends" | sort | uniq -d)
  [ -z "$twice" ] || { echo "82-packages: $deb: Depends: $depends names $twice twice" >&2; exit 1; }
  if grep -Eq 'cross|:' <<<"$depends"; then
    echo "82-packages: $deb: Depends: $depends names the tool chain's packages" >&2
    exit 1
  fi
  lint_deb "$deb"

  mkdir "$work/$arch"
  dpkg-deb -x "$deb" "$work/$arch"
  program=$work/$arch/usr/bin/hexcheck
  file "$program" | grep -q "$machine" || { echo "82-packages: $deb holds $(file "$program")" >&2; exit 1; }
  check_hardening "$program"
  check_glibc_floor "$program"
  libc_version=$(sed -n 's/.*\(^\|, \)libc6 (>= \([^)]*\)).*/\2/p' <<<"$depends")
  dpkg --compare-versions "$libc_version" le "$glibc_floor" ||
    { echo "82-packages: $deb: Depends: $depends: libc6 newer than $glibc_floor" >&2; exit 1; }
  echo "82-packages: $deb is for $arch, hardened, and depends on $depends"

  rpm -qpil "$rpm_file"
  [ "$(rpm -qp --qf '%{ARCH}' "$rpm_file")" = "$rpm_arch" ]
  [ "$(rpm -qp --qf '%{PACKAGER}|%{URL}' "$rpm_file")" = "$ci_contact|$ci_homepage" ] ||
    { echo "82-packages: $rpm_file does not name the contact and the home page it was given" >&2; exit 1; }
  if [ "$(rpm_files "$rpm_file")" != "$(deb_files "$deb")" ]; then
    printf '82-packages: %s holds\n%s\nand %s\n%s\n' "$rpm_file" "$(rpm_files "$rpm_file")" \
      "$deb" "$(deb_files "$deb")" >&2
    exit 1
  fi
  mkdir "$work/$rpm_arch"
  (cd "$work/$rpm_arch" && rpm2cpio "$OLDPWD/$rpm_file" | cpio --quiet -idm)
  cmp "$work/$rpm_arch/usr/bin/hexcheck" "$program" ||
    { echo "82-packages: $rpm_file and $deb hold different programs" >&2; exit 1; }
  lint_rpm "$rpm_file"
  echo "82-packages: $rpm_file holds the files of $deb, the same program"
done

# Every link of the installed README that is not into itself or to the web names a file beside it.
docs=$work/amd64/usr/share/doc/hexcheck
links=$(grep -o '](\([^)]*\))' "$docs/README.md" | sed 's/^](//; s/)$//' | grep -Ev '^(#|[a-z]+:)' || true)
for link in $links; do
  [ -f "$docs/$link" ] ||
    { echo "82-packages: the installed README links $link, which the package does not hold" >&2; exit 1; }
done
echo "82-packages: the installed README links only files installed beside it:" $links
# Whoever reads it there has the program: it starts with using it, and names the manual as read.
first_heading=$(grep -m 1 '^## ' "$docs/README.md")
[ "$first_heading" = '## Using it' ] ||
  { echo "82-packages: the installed README starts with $first_heading" >&2; exit 1; }
if grep -n 'hexcheck\.1\.in\|examples/' "$docs/README.md"; then
  echo "82-packages: the installed README names files of the source by their paths there" >&2
  exit 1
fi
echo "82-packages: the installed README starts with using the program"
