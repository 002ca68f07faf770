#!/usr/bin/env bash
# Runs the permission tests (*UnlessRoot) as a user without privileges: root reads and writes
# whatever the permission bits say, so under root they skip. Uses the tests that the README's
# test command built in build/release/, and fails if any of them skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

build=$PWD/build/release
tests=$build/tests/hexcheck_end_to_end_tests
for program in "$build/hexcheck" "$tests"; do
  [ -x "$program" ] || { echo "25-unprivileged: $program is not built" >&2; exit 1; }
done

run_as=()
if [ "$(id -u)" -eq 0 ]; then
  need_packages passwd util-linux
  user=hexcheck-ci
  id -u "$user" >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
  run_as=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)

  # The user must reach the two programs: where it cannot, grant search on the folders above
  # them and read and run on the programs, and take that back at the end.
  granted=()
  grant() {
    granted+=("$(stat -c %a "$1") $1")
    chmod "o+$2" "$1"
  }
  reach() {
    local path=/ part parts
    IFS=/ read -ra parts <<<"${1#/}"
    for part in "${parts[@]}"; do
      "${run_as[@]}" test -x "$path" || grant "$path" x
      path=${path%/}/$part
    done
    "${run_as[@]}" test -r "$path" -a -x "$path" || grant "$path" rx
  }
  restore() {
    local entry
    for entry in "${granted[@]}"; do chmod "${entry%% *}" "${entry#* }"; done
    [ -z "${tmp:-}" ] || rm -rf "$tmp"
  }
  trap restore EXIT
  reach "$build/hexcheck"
  reach "$tests"
  # The tests' own folders go in here.
  tmp=$(mktemp -d)
  chown "$user:" "$tmp"
  reach "$tmp"
else
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
fi

# Not through ctest, which writes into the build folder.
out=$(TMPDIR=$tmp "${run_as[@]}" "$tests" --gtest_filter='*UnlessRoot' --gtest_color=no 2>&1) || {
  echo "$out"
  exit 1
}
echo "$out"
if grep -q '^\[  SKIPPED \]' <<<"$out" || ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' <<<"$out"; then
  echo "25-unprivileged: the permission tests did not all run" >&2
  exit 1
fi
