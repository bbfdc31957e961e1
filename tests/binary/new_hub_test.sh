#!/usr/bin/env bash
# `sprout new`, then `sprout pack`, then `sprout run` on the result, through the shipped binary:
# the new hub packs without a warning and runs to its Main; the author's tree holds only the
# author's files, and the binding's Lua library the scripts use still reaches the hub; the
# update of docs/content-authoring.md (ship 1, serve 2 as an overlay) reaches the scripts and the
# story tells the bytes it brought; a DIR that is not new or empty is refused and left as it was.
#
#   tests/binary/new_hub_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=$(cd "$(dirname "${1:?usage: new_hub_test.sh SPROUT OUT_DIR}")" && pwd)/$(basename "$1")
out=${2:?usage: new_hub_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/scripts/content_server.sh"
trap stop_content_server EXIT

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

# pack_hub NAME: packs $out/NAME into $out/NAME-pack, its output in $out/NAME.pack.
pack_hub() {
  local rc=0
  "$sprout" pack "$out/$1" "$out/$1-pack" --plain -q >"$out/$1.pack" 2>&1 || rc=$?
  [[ $rc -eq 0 ]] || { fail "$1: sprout pack exited with $rc"; cat "$out/$1.pack"; }
}
# start_hub NAME ARGS...: one start of the packed hub until the launch is over; the exit code
# and both streams end up in $out/NAME.rc and $out/NAME.run.
start_hub() {
  local name=$1 rc=0
  shift
  timeout 120 "$sprout" run -v --platform android --assets "$out/$name-pack/assets" --data "$out/$name-data" \
    --cache "$out/$name-cache" --launch-timeout 60 "$@" >"$out/$name.run" 2>&1 || rc=$?
  echo "$rc" >"$out/$name.rc"
}
# run_hub NAME: packs $out/NAME and starts it offline.
run_hub() {
  pack_hub "$1"
  start_hub "$1" --network none
}

# ---- the hub as sprout new lays it out ----
"$sprout" new "$out/hub" >"$out/new.txt" 2>&1 || fail "sprout new exited with $?"
lua_files=$(cd "$out/hub" && find mainapp/lua -type f | sort | tr '\n' ' ')
[[ "$lua_files" == "mainapp/lua/Comm/Main.lua " ]] || fail "the new hub's Lua tree holds more than Main.lua: $lua_files"
run_hub hub
grep -q '^warning:' "$out/hub.pack" && fail "the new hub packs with warnings: $(grep -m1 '^warning:' "$out/hub.pack")"
[[ "$(cat "$out/hub.rc")" == 0 ]] || fail "sprout run on the new hub exited with $(cat "$out/hub.rc")"
grep -q 'Main>> a new Sprout hub is running (content version 1)' "$out/hub.run" || fail "the new hub's Main never ran"
grep -q ' 0 errors logged' "$out/hub.run" || fail "the new hub's run logged errors"

# ---- the binding's Lua library, used by a script but not in the author's tree ----
cp -R "$out/hub" "$out/probe"
cat >"$out/probe/mainapp/lua/Comm/Main.lua" <<'LUA'
local frames = 0
local function each_frame()
  frames = frames + 1
  if frames == 3 then Debug.Log("Probe>> frame events run, Mathf.Clamp(5, 0, 2) = " .. Mathf.Clamp(5, 0, 2)) end
end

function Main()
  UpdateBeat:Add(each_frame)
end
LUA
run_hub probe
[[ "$(cat "$out/probe.rc")" == 0 ]] || fail "sprout run on the probe exited with $(cat "$out/probe.rc")"
grep -q 'Probe>> frame events run, Mathf.Clamp(5, 0, 2) = 2' "$out/probe.run" ||
  fail "the scripts did not find the binding's Lua library (UpdateBeat, Mathf)"

# ---- the update of the docs: version 1 ships, version 2 (an overlay) is served ----
cp -R "$out/hub" "$out/update"
mkdir -p "$out/update/mainapp_v2/lua/Comm"
sed 's/^local VERSION = 1$/local VERSION = 2/' "$out/hub/mainapp/lua/Comm/Main.lua" >"$out/update/mainapp_v2/lua/Comm/Main.lua"
cat >"$out/update/pack.json" <<'JSON'
{"apps": {"mainapp": {"versions": [{"version": 1, "package": true}, {"version": 2, "overlay": "mainapp_v2"}]}}}
JSON
pack_hub update
start_content_server "$sprout" "$out/update-pack/server" "$out/serve.log" || fail "sprout serve did not start"
start_hub update --server "$server_url"
stop_content_server
[[ "$(cat "$out/update.rc")" == 0 ]] || fail "sprout run on the updated hub exited with $(cat "$out/update.rc")"
grep -q 'Main>> a new Sprout hub is running (content version 2)' "$out/update.run" ||
  fail "the served version 2 did not reach the scripts"
# The story tells what the network brought and how fast.
grep -Eq 'update pass installed its files, [0-9.]+ (B|KiB|MiB) received at [0-9.]+ (B|KiB|MiB)/s' "$out/update.run" ||
  fail "the update pass did not tell the bytes received and the speed"

# ---- refusals: DIR must be new or an empty folder, and stays as it was ----
# An empty folder, here the working folder, is filled in place rather than replaced.
mkdir -p "$out/empty"
inode=$(stat -c %i "$out/empty")
(cd "$out/empty" && "$sprout" new . >/dev/null 2>&1) || fail "sprout new refused an empty folder"
[[ -f "$out/empty/pack.json" && -f "$out/empty/mainapp/lua/Comm/Main.lua" ]] ||
  fail "sprout new did not fill the empty folder"
[[ "$(stat -c %i "$out/empty")" == "$inode" ]] || fail "sprout new replaced the empty folder instead of filling it"
[[ -z "$(find "$out/empty" -name '.*.new-*')" ]] || fail "sprout new left its staging folder in the hub"
mkdir -p "$out/taken"
echo "the author's notes" >"$out/taken/notes.txt"
echo "not a folder" >"$out/file"
for dir in "$out/taken" "$out/file" "$out/hub"; do
  before=$(find "$dir" | sort | md5sum)
  rc=0
  "$sprout" new "$dir" >"$out/refused.txt" 2>&1 || rc=$?
  [[ $rc -eq 2 ]] || fail "sprout new $dir exited with $rc, not 2"
  grep -q "sprout new: error: .*$(basename "$dir").* not an empty folder" "$out/refused.txt" ||
    fail "sprout new $dir: no error naming it ($(cat "$out/refused.txt"))"
  [[ "$(find "$dir" | sort | md5sum)" == "$before" ]] || fail "sprout new $dir changed it"
done
leftovers=$(find "$out" -maxdepth 1 -name '.*.new-*' | wc -l)
[[ $leftovers -eq 0 ]] || fail "sprout new left $leftovers staging folders behind"

if [[ $failures -gt 0 ]]; then
  for f in hub.pack hub.run probe.run update.run; do
    [[ -f "$out/$f" ]] && { echo "--- tail of $f"; tail -n 20 "$out/$f"; }
  done
  exit 1
fi
echo "ok"
