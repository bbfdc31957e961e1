#!/usr/bin/env bash
# `sprout new`, then `sprout pack`, then `sprout run` on the result, through the shipped binary:
# the new hub packs without a warning and runs to its Main; the author's tree holds only the
# author's files, and the binding's Lua library the scripts use still reaches the hub; a DIR
# that is not new or empty is refused and left as it was.
#
#   tests/binary/new_hub_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: new_hub_test.sh SPROUT OUT_DIR}
out=${2:?usage: new_hub_test.sh SPROUT OUT_DIR}

rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

# run_hub NAME: packs $out/NAME and runs it offline until the launch is over; the exit code
# and both streams end up in $out/NAME.rc and $out/NAME.run.
run_hub() {
  local name=$1 rc=0
  "$sprout" pack "$out/$name" "$out/$name-pack" --plain -q >"$out/$name.pack" 2>&1 || rc=$?
  [[ $rc -eq 0 ]] || { fail "$name: sprout pack exited with $rc"; cat "$out/$name.pack"; return; }
  rc=0
  timeout 120 "$sprout" run --platform android --network none --assets "$out/$name-pack/assets" \
    --data "$out/$name-data" --cache "$out/$name-cache" --launch-timeout 60 >"$out/$name.run" 2>&1 || rc=$?
  echo "$rc" >"$out/$name.rc"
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

# ---- refusals: DIR must be new or an empty folder, and stays as it was ----
mkdir -p "$out/empty"
"$sprout" new "$out/empty" >/dev/null 2>&1 || fail "sprout new refused an empty folder"
[[ -f "$out/empty/pack.json" ]] || fail "sprout new wrote no pack.json into an empty folder"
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
  for f in hub.pack hub.run probe.run; do
    [[ -f "$out/$f" ]] && { echo "--- tail of $f"; tail -n 20 "$out/$f"; }
  done
  exit 1
fi
echo "ok"
