#!/usr/bin/env bash
# Runs the demo's scenario against a given sprout executable and fails when any of its checks
# fails: the first start installs, updates n -> n + 1 and fetches the scripts' games; the
# second finds nothing to do; the third starts on the installed content with the server gone;
# the fourth, offline, goes from the hub to the puzzle through the loading page and back (as
# the first does once its downloads are done).
#
#   tests/demo/demo_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: demo_test.sh SPROUT OUT_DIR}
out=${2:?usage: demo_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SPROUT="$sprout" exec bash "$repo/scripts/demo.sh" "$(dirname "$sprout")" "$out"
