#!/usr/bin/env bash
# A probe hub whose per-frame handler raises a Lua error every frame, run for 30 s of game time
# through the shipped binary: the error reaches the log, but the log (stdout and stderr) stays
# small instead of growing with every frame, and says how often the error repeated.
#
#   tests/binary/repeated_error_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: repeated_error_test.sh SPROUT OUT_DIR}
out=${2:?usage: repeated_error_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

rm -rf "$out"
mkdir -p "$out"
"$repo/samples/hub/stage.sh" "$out/src"
# Only the hub, packaged; the sample's launch content stays, its scripts are replaced.
cat >"$out/src/pack.json" <<'JSON'
{
  "config": {"testLocalUrl": true},
  "apps": {"mainapp": {"versions": [{"version": 1, "package": true}]}},
  "server": {"platforms": []}
}
JSON
cat >"$out/src/mainapp/lua/Comm/Main.lua" <<'LUA'
local frames = 0
local function each_frame()
  frames = frames + 1
  local missing = nil
  return missing.field  -- the same error, from the same line, every frame
end

function Main()
  Debug.Log("Probe>> failing every frame from now on")
  UpdateBeat:Add(each_frame)
end
LUA
"$sprout" pack "$out/src" "$out/pack" --plain -q

rc=0
timeout 180 "$sprout" run -v --platform android --network none --assets "$out/pack/assets" --data "$out/data" \
  --cache "$out/cache" --seconds 30 >"$out/run.story" 2>"$out/run.log" || rc=$?

failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}
[[ $rc -eq 1 ]] || fail "sprout run exited with $rc, not 1 (a script error was logged)"
grep -q '^Probe>> failing every frame' "$out/run.log" || fail "the probe's Main never ran"
errors=$(grep -c "attempt to index local 'missing'" "$out/run.log" || true)
[[ $errors -ge 1 ]] || fail "the script error never reached the log"
grep -Eq "attempt to index local 'missing'.* … repeated [0-9]+ times" "$out/run.log" ||
  fail "no line says how often the error repeated"
grep -Eq "attempt to index local 'missing'.* … repeated [0-9]+ times" "$out/run.story" ||
  fail "the run story does not say how often the error repeated"
# 30 s of game time is about 1800 frames, each failing: copies of the error would be several
# hundred kilobytes; a run of repeats costs a few lines.
for f in run.log run.story; do
  size=$(stat -c %s "$out/$f")
  [[ $size -lt 65536 ]] || fail "$f grew to $size bytes"
  echo "$f: $size bytes"
done
echo "lines naming the error in run.log: $errors"
if [[ $failures -gt 0 ]]; then
  echo "--- head of run.log"
  head -c 3000 "$out/run.log"
  echo "--- head of run.story"
  head -c 3000 "$out/run.story"
  exit 1
fi
echo "ok"
