#!/usr/bin/env bash
# Runs the engine types through a real `sprout` binary's Lua host: the sample hub with its
# Comm/Main.lua replaced by a probe that paints a texture, saves it into the writable data
# folder, loads it back with the resource manager's direct texture and sprite loads (through
# the engine's own requests), reads its pixels, draws it with a sprite renderer under the main
# camera, and checks that a url climbing out of the content folders is refused. Fails unless
# the probe reports every check passed.
#
#   tests/lua/binding/engine_types_binary_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: engine_types_binary_test.sh SPROUT OUT_DIR}
out=${2:?usage: engine_types_binary_test.sh SPROUT OUT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../../.." && pwd)

rm -rf "$out"
mkdir -p "$out"
"$repo/samples/hub/stage.sh" "$out/src"
# Something beside the content folders that no script may read.
printf 'not for scripts' >"$out/secret.png"

cat >"$out/src/mainapp/lua/Comm/Main.lua" <<'LUA'
local failures, checks = {}, 0
local function check(what, ok)
  checks = checks + 1
  if not ok then failures[#failures + 1] = what end
end
local function finish()
  for _, f in ipairs(failures) do Debug.Log("Probe>> failed: " .. f) end
  Debug.Log("Probe>> done " .. checks .. " checks, " .. #failures .. " failed")
end

function Main()
  local tex = Texture2D(4, 2)
  tex:SetPixel(0, 0, Color.red)
  tex:SetPixel(3, 1, Color.blue)
  local data = string.gsub(Application.persistentDataPath, "/$", "")
  Util.SaveTexture2D(data .. "/probe/pic.png", tex)

  local m = ResManager.Instance
  m.searchPath = "probe/"
  local pending = 4
  local function one_done()
    pending = pending - 1
    if pending == 0 then finish() end
  end
  m:LoadTexture2DFromStreamingAsset("pic.png", function(t)
    check("texture read-only by default", not t.isReadable and t.width == 4)
    one_done()
  end)
  m:LoadTexture2DFromStreamingAsset("pic.png", function(t)
    check("texture size", t.width == 4 and t.height == 2 and t.isReadable)
    check("texture pixels", t:GetPixel(0, 0) == Color.red and t:GetPixel(3, 1) == Color.blue)
    one_done()
  end, true, false)
  m:LoadSpriteFromStreamingAsset("pic.png", function(s)
    check("sprite readable", s.texture.isReadable and s.texture:GetPixel(3, 1) == Color.blue)
    local go = GameObject.New("probe sprite")
    local r = go:AddComponent(SpriteRenderer)
    r.sprite = s
    r.material:SetColor("_Color", Color(1, 1, 1, 0.5))
    check("renderer's own material", r.material:GetColor("_Color").a == 0.5)
    local cam = Camera.main
    if cam then
      local p = cam:WorldToScreenPoint(go.transform.position)
      check("camera round trip", cam:ScreenToWorldPoint(p) == go.transform.position)
    end
    one_done()
  end, Vector2(0.5, 0.5))
  m:LoadTexture2DFromStreamingAsset("../../secret.png", function() check("escape refused", false) end, true, true,
    function(url) check("escape reported", url == "../../secret.png") one_done() end)
end
LUA

source "$repo/tests/support/hub_probe.sh"
run_hub_probe "$sprout" "$out" "engine types"
