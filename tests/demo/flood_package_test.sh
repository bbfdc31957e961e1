#!/usr/bin/env bash
# A served sub-app package whose directory claims more entries than the extraction limit,
# through the shipped sprout: the sample hub is packed and served with its "paint" package
# swapped for such an archive (a bare end record claiming 65535 entries, with a matching meta
# file so that it passes the download checks). The hub must refuse it with a log line naming
# the limit, leave the sub-app uninstalled with no package behind, and still start its scripts.
#
#   tests/demo/flood_package_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=$(cd "$(dirname "${1:?usage: flood_package_test.sh SPROUT OUT_DIR}")" && pwd)/$(basename "$1")
out=${2:?usage: flood_package_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$repo/samples/hub/stage.sh" "$out/src"
"$sprout" pack "$out/src" "$out/pack" --plain -q
version_dir="$out/pack/server/android/production/2"
package="$version_dir/paint.zip"
[[ -f "$package" ]] || { echo "flood: the sample hub has no $package" >&2; exit 1; }
# End of central directory: signature, disks 0/0, 65535 entries here and in all, directory
# size 0 at offset 0, no comment.
printf 'PK\005\006\000\000\000\000\377\377\377\377\000\000\000\000\000\000\000\000\000\000' >"$package"
echo "$(md5sum "$package" | cut -d' ' -f1)|$(stat -c %s "$package")" >"$package.txt"

source "$repo/scripts/content_server.sh"
trap stop_content_server EXIT
start_content_server "$sprout" "$out/pack/server" "$out/serve.log" || { echo "flood: sprout serve did not start" >&2; exit 1; }

rc=0
timeout 120 "$sprout" run -v --platform android --device --sdk "$repo/samples/hub/answers.json" \
  --assets "$out/pack/assets" --data "$out/data" --cache "$out/cache" --server "$server_url" --seconds 900 \
  >"$out/run.story" 2>"$out/run.log" || rc=$?

passed=0
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; passed=$((passed + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
check "sprout run exits 0" '[[ $rc -eq 0 ]]'
check "the refusal names the entry limit" 'grep -q "paint\.zip.*more than the entry limit of 50000" "$out/run.log"'
check "the paint sub-app is not installed" '[[ ! -e "$out/data/paint.txt" ]]'
check "the refused package is not left behind" '[[ ! -e "$out/data/paint.zip" ]]'
check "the scripts still start" 'grep -q "launch finished: Lua host started" "$out/run.story"'
echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
