#!/usr/bin/env bash
# Runs every benchmark executable of a build folder; each prints its own results and ratios.
set -uo pipefail
build=${1:-build/bench}
status=0
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" || { echo "!! $(basename "$exe") failed"; status=1; }
done
exit $status
