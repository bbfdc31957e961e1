#!/usr/bin/env bash
# Asks a real `sprout` binary's Lua host for every class of the content contract: the sample hub
# with its Comm/Main.lua replaced by a probe that looks up each name of lua_classes.txt (and
# checks both forms of Instance on the managers), packed and started offline. Fails on any name
# the scripts cannot see, and lists them.
#
#   tests/classes/classes_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: classes_test.sh SPROUT OUT_DIR}
out=${2:?usage: classes_test.sh SPROUT OUT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

rm -rf "$out"
mkdir -p "$out"
"$repo/samples/hub/stage.sh" "$out/src"

# The list as a Lua table of {name, manager} records.
{
  echo "local expected = {"
  sed -e 's/#.*//' "$here/lua_classes.txt" | while read -r name kind; do
    [[ -z "$name" ]] && continue
    if [[ ! "$name" =~ ^[A-Za-z_][A-Za-z0-9_.]*$ || ( -n "$kind" && "$kind" != manager ) ]]; then
      echo "classes: bad line in lua_classes.txt: $name $kind" >&2
      exit 2
    fi
    echo "  {\"$name\", $([[ "$kind" == manager ]] && echo true || echo false)},"
  done
  echo "}"
  cat <<'LUA'
local function lookup(path)
  local v = _G
  for part in string.gmatch(path, "[^.]+") do
    if type(v) ~= "table" then return nil end
    v = v[part]
  end
  return v
end

function Main()
  local missing, checked = {}, 0
  for _, e in ipairs(expected) do
    local name, manager = e[1], e[2]
    local v = lookup(name)
    if v == nil then
      missing[#missing + 1] = name
    elseif manager then
      local ok, as_value, as_call = pcall(function() return v.Instance, v.Instance() end)
      if not ok or as_value == nil or as_value ~= as_call or type(as_value) ~= "userdata" then
        missing[#missing + 1] = name .. ".Instance (as value and call: " .. tostring(as_value) .. ", " ..
                                tostring(as_call) .. ")"
      end
    end
    checked = checked + 1
  end
  for _, m in ipairs(missing) do Debug.Log("Probe>> missing: " .. m) end
  Debug.Log("Probe>> checked " .. checked .. " names, " .. #missing .. " missing")
end
LUA
} >"$out/src/mainapp/lua/Comm/Main.lua"

"$sprout" pack "$out/src" "$out/pack" --plain -q >/dev/null
rc=0
timeout 120 "$sprout" run -v --platform android --network none --assets "$out/pack/assets" --data "$out/data" \
  --cache "$out/cache" --launch-timeout 60 >"$out/run.story" 2>"$out/run.log" || rc=$?

if ! grep -q '^Probe>> checked ' "$out/run.log"; then
  echo "classes: the probe did not run (sprout exited with $rc); log in $out/run.log" >&2
  tail -n 20 "$out/run.log" >&2
  exit 1
fi
grep '^Probe>> checked ' "$out/run.log"
if grep -q '^Probe>> missing: ' "$out/run.log"; then
  echo "classes: the scripts of the shipped binary miss:" >&2
  sed -n 's/^Probe>> missing: /  /p' "$out/run.log" >&2
  exit 1
fi
