#!/usr/bin/env bash
# The launch against a server whose main-app list never settles, through the shipped sprout
# binary: the sample hub is packed and served with the newest list's digests written in upper
# case, so each update pass takes files whose digests do not look like the listed ones and
# would download them again for ever. The first start must still run the scripts, after at
# most two update passes, and the log must say how the update ended.
#
#   tests/app/launch_loop_cli_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: launch_loop_cli_test.sh SPROUT OUT_DIR}
out=${2:?usage: launch_loop_cli_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/scripts/content_server.sh"
trap stop_content_server EXIT
rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd)

failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

"$repo/samples/hub/stage.sh" "$out/src"
"$sprout" pack "$out/src" "$out/pack" --plain -q

# The newest main-app version on the server gets its digests in upper case.
versions="$out/pack/server/android/production"
newest=$(ls "$versions" | sort -n | tail -n1)
list="$versions/$newest/mainapp.txt"
[[ -f "$list" ]] || { echo "no main-app list at $list" >&2; exit 1; }
awk -F'|' 'BEGIN { OFS = "|" } NF >= 2 { $2 = toupper($2) } { print }' "$list" >"$list.upper"
mv "$list.upper" "$list"

start_content_server "$sprout" "$out/pack/server" "$out/serve.log"

# Wall-clock bound of the run: a launch that loops fails here instead of hanging the test.
run_limit=120
rc=0
timeout "$run_limit" "$sprout" run -v --platform android --device --sdk "$repo/samples/hub/answers.json" \
  --assets "$out/pack/assets" --data "$out/data" --cache "$out/cache" --server "$server_url" --launch-timeout 600 \
  >"$out/run.story" 2>"$out/run.log" || rc=$?
stop_content_server

[[ $rc -ne 124 ]] || fail "the launch did not end within $run_limit s of wall time"
grep -q 'launch finished: Lua host started' "$out/run.story" || fail "the Lua host did not start"
grep -q '^Main>> running hub ' "$out/run.log" || fail "Main did not run"
# One per update pass that installed files.
passes=$(grep -c '^OnComplete mainapp$' "$out/run.log" || true)
[[ $passes -le 2 ]] || fail "$passes update passes (at most 2 expected)"
if ! grep -Eq 'left the installed content as it was|^MainAppLauch 更新完成$' "$out/run.log"; then
  fail "the log does not say how the update ended"
fi

if [[ $failures -ne 0 ]]; then
  echo "--- story"; cat "$out/run.story"
  echo "--- log (last 40 lines)"; tail -n 40 "$out/run.log"
  exit 1
fi
echo "launch loop: the scripts started after $passes update passes that installed files"
