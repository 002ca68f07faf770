# Shared by .ci/run and its steps.

# Installs those of the named Debian packages that are missing.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -z "${HEXCHECK_APT_UPDATED:-}" ]; then
    $sudo apt-get update
    export HEXCHECK_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Fails unless lintian finds neither an error nor a warning in the .deb; shows
# the informational and pedantic tags too.
lint_deb() {
  lintian --fail-on error,warning --display-info --pedantic "$1" ||
    { echo "lintian: $1 has errors or warnings" >&2; return 1; }
  echo "lintian: $1 has no error and no warning"
}

# Fails unless rpmlint, told of the package by packaging/rpmlint.toml, finds
# neither an error nor a warning in the RPM beyond what it cannot know here:
#   E: no-signature               the RPMs are not signed: SHA256SUMS.asc signs their checksums
#   W: invalid-license MIT        Debian's rpmlint has no list of licenses (MIT is SPDX's name)
#   W: no-manual-page-for-binary  rpmlint 2.4 takes the page's section for its name;
#                                 accepted only where the package holds the page
#   W: no-url-tag                 a local build names no home page (HEXCHECK_HOMEPAGE unset);
#                                 accepted only where the package says it is one
lint_rpm() {
  local rpm_file=$1 output left accepted='E: no-signature|W: invalid-license MIT'
  if rpm -qpl "$rpm_file" | grep -qx /usr/share/man/man1/hexcheck.1.gz; then
    accepted+='|W: no-manual-page-for-binary hexcheck'
  fi
  if [ "$(rpm -qp --qf '%{URL}' "$rpm_file")" = '(none)' ] &&
    rpm -qp --qf '%{DESCRIPTION}' "$rpm_file" | grep -q 'This is a local build'; then
    accepted+='|W: no-url-tag'
  fi
  output=$(rpmlint -c packaging/rpmlint.toml "$rpm_file" 2>&1) || true
  echo "$output"
  grep -q ' 1 packages and 0 specfiles checked' <<<"$output" ||
    { echo "rpmlint: did not check $rpm_file" >&2; return 1; }
  left=$(grep -E '^[^ ]+: [EW]: ' <<<"$output" | grep -Ev ": ($accepted)\$" || true)
  [ -z "$left" ] || { printf 'rpmlint: %s:\n%s\n' "$rpm_file" "$left" >&2; return 1; }
  echo "rpmlint: $rpm_file has no error and no warning but the ones it cannot know here"
}

# Fails unless hardening-check finds every program PIE, stack-protected,
# fortified, with read-only relocations and immediate binding. The control-flow
# check is left out: it asks for x86's CET mark, which the linker gives only
# when every object has it, and Debian 12's C start files (crt1.o) do not; the
# program's own objects are built with -fcf-protection all the same.
check_hardening() {
  hardening-check --nocfprotection "$@" ||
    { echo "hardening-check: not every program above is hardened" >&2; return 1; }
}

# What CI publishes its test releases as (HEXCHECK_CONTACT, HEXCHECK_HOMEPAGE): no one's, as
# example.org is reserved, and not a local build's, so that the packages must carry them.
ci_contact='hexcheck test release <test-release@example.org>'
ci_homepage='https://hexcheck.example.org/'

# The oldest glibc the packages install with: 2.35, Ubuntu 22.04's (Debian 12 has 2.36).
glibc_floor=2.35

# Fails where the program needs a glibc symbol version newer than the floor:
# the loader would refuse to start it there.
check_glibc_floor() {
  local program=$1 needed newer
  needed=$(readelf -V -W "$program" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -uV)
  [ -n "$needed" ] || { echo "check_glibc_floor: $program needs no glibc version" >&2; return 1; }
  newer=$(printf '%s\n' "$glibc_floor" $needed | sort -uV | awk -v floor="$glibc_floor" 'after; $0 == floor {after = 1}')
  [ -z "$newer" ] ||
    { echo "check_glibc_floor: $program needs glibc" $newer "(at most $glibc_floor)" >&2; return 1; }
  echo "check_glibc_floor: $program needs at most glibc $(tail -n 1 <<<"$needed")"
}

# The version, from the one place it is written: project() in CMakeLists.txt.
hexcheck_version() {
  sed -n 's/^project(hexcheck VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# same_reports LISTING NAME COMMAND... [-- NAME COMMAND...]...: runs each command (a program and
# the words before it, such as an emulator) in a folder of its own on the example and on LISTING;
# each must ring the bell and write the first one's report, byte for byte.
same_reports() {
  local listing=$1 work name words=() first="" folder
  shift
  work=$(mktemp -d)
  while (($#)); do
    name=$1
    shift
    words=()
    while (($#)) && [ "$1" != -- ]; do
      words+=("$1")
      shift
    done
    (($#)) && shift
    for folder in example listing; do
      mkdir -p "$work/$name/$folder"
      if [ "$folder" = example ]; then
        cp examples/ASM.txt "$work/$name/$folder/"
      else
        cp "$listing" "$work/$name/$folder/ASM.txt"
      fi
      (cd "$work/$name/$folder" && "${words[@]}" >stdout) ||
        { echo "same_reports: $name failed on the $folder" >&2; rm -rf "$work"; return 1; }
      [ "$(od -An -c "$work/$name/$folder/stdout" | tr -d ' ')" = '\a' ] ||
        { echo "same_reports: $name rang no bell on the $folder" >&2; rm -rf "$work"; return 1; }
      if [ -n "$first" ]; then
        cmp "$work/$first/$folder/result.txt" "$work/$name/$folder/result.txt" ||
          { echo "same_reports: $name's report differs from $first's" >&2; rm -rf "$work"; return 1; }
      fi
    done
    [ -n "$first" ] && echo "same_reports: $name's reports are $first's, byte for byte"
    [ -n "$first" ] || first=$name
  done
  rm -rf "$work"
}
