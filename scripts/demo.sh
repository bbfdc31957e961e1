#!/usr/bin/env bash
# The hub's main job on the sample content, headless: `make demo` runs this after a release build.
set -euo pipefail
build=${1:-build/release}
sprout="$build/cli/sprout"
out=out/demo
rm -rf "$out"
mkdir -p "$out"
echo "== sprout run (headless, virtual clock, 3 s)"
"$sprout" run --platform android --data "$out/data" --seconds 3
echo "== demo finished"
