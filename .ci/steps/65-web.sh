#!/usr/bin/env bash
# Builds the web page with Emscripten and runs its tests in headless Chromium,
# every report compared with the native hexcheck's: the "web" workflow.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

# Debian's emcc runs its tools with the node on the PATH; nodejs is its own dependency.
need_packages cmake make g++ emscripten nodejs chromium chromium-driver python3-selenium

rm -rf build/web
start=$(date +%s)
cmake --workflow --preset web
page=build/web/hexcheck-web.html
[ -s "$page" ] || { echo "65-web: no $page" >&2; exit 1; }
echo "65-web: $page ($(wc -c <"$page") bytes) passes its browser tests in $(($(date +%s) - start)) s"
