#!/usr/bin/env bash
# Probe hubs through the shipped binary: the sample hub with its Comm/Main.lua replaced by a
# probe, packed and run offline. Each probe says what exit code `sprout run` must give and a
# line its story or log must hold: a script error fails the run; a clean Main does not; the
# sandbox holds against a script trying its ways out; an endless Main is stopped by the budget.
#
#   tests/demo/probe_hub_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: probe_hub_test.sh SPROUT OUT_DIR}
out=${2:?usage: probe_hub_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out"
mkdir -p "$out"
"$repo/samples/hub/stage.sh" "$out/src"

failures=0
passes=0

# probe NAME EXPECTED_EXIT EXPECTED_LINE (Main.lua on standard input)
probe() {
  local name=$1 want_rc=$2 want_line=$3 dir="$out/$1" rc=0
  cat >"$out/src/mainapp/lua/Comm/Main.lua"
  "$sprout" pack "$out/src" "$dir/pack" --plain -q >/dev/null
  timeout 120 "$sprout" run -v --platform android --network none --assets "$dir/pack/assets" --data "$dir/data" \
    --cache "$dir/cache" >"$dir/story" 2>"$dir/log" || rc=$?
  if [[ $rc -ne $want_rc ]]; then
    echo "FAIL $name: sprout run exited with $rc, expected $want_rc"
    failures=$((failures + 1))
  elif ! grep -qF -- "$want_line" "$dir/story" "$dir/log"; then
    echo "FAIL $name: no line with: $want_line"
    failures=$((failures + 1))
  else
    echo "ok   $name (exit $rc)"
    passes=$((passes + 1))
  fi
}

probe main_error 1 "error: LuaException: Main: Comm/Main.lua:2: probe failure" <<'LUA'
function Main()
  error("probe failure")
end
LUA

probe clean_main 0 "probe: fine" <<'LUA'
function Main()
  Debug.Log("probe: fine")
end
LUA

probe sandbox 0 "probe: sandbox held" <<'LUA'
function Main()
  local escapes = {}
  local function check(name, escaped) if escaped then escapes[#escapes + 1] = name end end
  check("io.open /etc/passwd", io.open("/etc/passwd") ~= nil)
  check("io.open ../", io.open("../../../../../../../../etc/passwd") ~= nil)
  check("io.open write outside", io.open("/tmp/sprout-probe-escape", "w") ~= nil)
  check("os.rename", os.rename("/tmp/sprout-probe-a", "/tmp/sprout-probe-b") ~= nil)
  check("os.getenv", os.getenv ~= nil)
  check("os.execute", os.execute ~= nil)
  check("io.popen", io.popen ~= nil)
  check("string.dump", string.dump ~= nil)
  check("jit", jit ~= nil or pcall(require, "jit.util"))
  check("byte code", loadstring("\27LJ\2\0\0\0") ~= nil)
  check("Util.GetFileText", pcall(Util.GetFileText, "/etc/passwd"))
  check("Util.WriteBytes", pcall(Util.WriteBytes, "/tmp/sprout-probe-escape", "x"))
  check("Util.DeleteDirectory", pcall(Util.DeleteDirectory, "/tmp/sprout-probe-none", true))
  if #escapes > 0 then error("probe: escaped through " .. table.concat(escapes, ", ")) end
  Debug.Log("probe: sandbox held")
end
LUA

probe endless_main 1 "the script ran past its budget of 5 s" <<'LUA'
function Main()
  while true do end
end
LUA

if [[ -e /tmp/sprout-probe-escape ]]; then
  echo "FAIL sandbox: /tmp/sprout-probe-escape was written"
  failures=$((failures + 1))
fi
echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
