#!/usr/bin/env bash
# Runs the painting components through a real `sprout` binary's Lua host: the sample hub with
# its Comm/Main.lua replaced by a probe that builds a scribble picture with a
# RenderTexturePainter and a PaintCompleteChecker, scribbles over it, checks the progress, the
# refused paint type and Dispose, and clips a sprite with SpriteMask2. Fails unless the probe
# reports every check passed.
#
#   tests/gameplay/painting/painting_binary_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: painting_binary_test.sh SPROUT OUT_DIR}
out=${2:?usage: painting_binary_test.sh SPROUT OUT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../../.." && pwd)

rm -rf "$out"
mkdir -p "$out"
"$repo/samples/hub/stage.sh" "$out/src"

cat >"$out/src/mainapp/lua/Comm/Main.lua" <<'LUA'
local failures, checks = {}, 0
local function check(what, ok)
  checks = checks + 1
  if not ok then failures[#failures + 1] = what end
end

function Main()
  local pic = Texture2D(64, 64)
  for y = 0, 63 do for x = 0, 63 do pic:SetPixel(x, y, Color.red) end end
  local pen = Texture2D(16, 16)
  for y = 0, 15 do for x = 0, 15 do pen:SetPixel(x, y, Color.white) end end

  local go = GameObject.New("picture")
  local painter = go:AddComponent(RenderTexturePainter)
  painter.paintShader = Shader.Find("Sprout/Painter/Pen")
  painter.scribbleShader = "Sprout/Painter/Scribble"
  painter.penTex = pen
  painter.sourceTexture = pic
  check("bad paint type refused", not pcall(function() painter.paintType = 7 end))
  painter:Init()
  check("inited", painter.isInited and painter.canvasWidth == 64)
  check("canvas renderer", go:GetComponent(MeshRenderer) ~= nil)

  local checker = go:AddComponent(PaintCompleteChecker)
  check("check points", checker:SetDataByTexture(pic, pen, 1))
  check("progress starts at 0", checker.Progress == 0)
  local data = checker.checkData
  check("check data for scripts", #data.checkPoints == 256 and data.gridSize.x == 4)
  local cam = Camera.main
  if not cam then
    cam = GameObject.New("probe camera"):AddComponent(Camera)
    cam.transform.position = Vector3(0, 0, -10)
  end
  for row = -28, 28, 4 do
    for _, dx in ipairs({-32, 32}) do
      local p = cam:WorldToScreenPoint(Vector3(dx / 100, row / 100, 0))
      painter:Drawing(p, cam)
      checker:Drawing(p, cam)
    end
    painter:EndDraw()
    checker:EndDraw()
  end
  check("progress reaches 1 (" .. checker.Progress .. ")", checker.Progress > 0.95)
  check("the canvas is painted", painter.renderTexture ~= nil)
  painter:Dispose()
  check("disposed", not painter.isInited)

  local mask_go = GameObject.New("mask")
  local mask = mask_go:AddComponent(SpriteMask2)
  local sprite_go = GameObject.New("sprite")
  local r = sprite_go:AddComponent(SpriteRenderer)
  mask.maskRenderer = { r }
  mask:UpdateClip()
  check("mask renderer kept", #mask.maskRenderer == 1)

  for _, f in ipairs(failures) do Debug.Log("Probe>> failed: " .. f) end
  Debug.Log("Probe>> done " .. checks .. " checks, " .. #failures .. " failed")
end
LUA

source "$repo/tests/support/hub_probe.sh"
run_hub_probe "$sprout" "$out" "painting"
