#!/usr/bin/env bash
# Runs every benchmark executable of a build folder; each prints its own results and ratios.
# They run in a scratch folder inside the build folder, where they may leave their data.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
work="$build/bench-work"
mkdir -p "$work"
status=0
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  (cd "$work" && "$exe") || { echo "!! $(basename "$exe") failed"; status=1; }
done
exit $status
