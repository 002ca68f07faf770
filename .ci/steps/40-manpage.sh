#!/usr/bin/env bash
# The manual page lints clean under mandoc and groff, and names this version.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

need_packages cmake mandoc groff-base

cmake --preset release >/dev/null
page=build/release/man/hexcheck.1

lint=$(mandoc -Tlint "$page" 2>&1 || true)
[ -z "$lint" ] || { echo "$lint" >&2; echo "40-manpage: mandoc -Tlint is not clean" >&2; exit 1; }
lint=$(groff -man -ww -z "$page" 2>&1 || true)
[ -z "$lint" ] || { echo "$lint" >&2; echo "40-manpage: groff -man -ww -z is not clean" >&2; exit 1; }

version=$(hexcheck_version)
grep -q "^\.TH HEXCHECK 1 .*\"hexcheck $version\"" "$page" ||
  { echo "40-manpage: $page does not name version $version" >&2; exit 1; }
echo "40-manpage: $page lints clean (version $version)"
