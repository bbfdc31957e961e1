-- The blocks game: each coloured piece is dragged onto the outline of its shape. Dropped close
-- enough it snaps into place and stays; dropped anywhere else it glides back to where it came
-- from. A tap on empty space makes the outlines blink, to show where the pieces go. The hub
-- opens the game through the loading page.
local Shapes = require("Blocks.Shapes")

-- How near its outline a piece must be dropped to snap, in world units.
local SNAP_DISTANCE = 0.6
-- Seconds a piece takes to glide back.
local BACK_SECONDS = 0.4

local PIECES = {
  {kind = "square", color = Color(0.93, 0.33, 0.30, 1), from = Vector3(-4.5, 2, 0), to = Vector3(1.6, 1.4, 0)},
  {kind = "circle", color = Color(0.25, 0.55, 0.95, 1), from = Vector3(-4.5, 0, 0), to = Vector3(4.6, 1.4, 0)},
  {kind = "triangle", color = Color(0.98, 0.78, 0.20, 1), from = Vector3(-4.5, -2, 0), to = Vector3(3.1, -1.6, 0)},
}

local TABLE = Color(0.96, 0.93, 0.85, 1)
local TABLE_DONE = Color(0.80, 0.93, 0.76, 1)  -- the table turns green once every piece is in
local OUTLINE = Color(0.45, 0.4, 0.35, 1)
local OUTLINE_HINT = Color(1, 0.5, 0.1, 1)

local placed = 0
local outlines = {}
local camera

local function say(text)
  Debug.Log("Blocks>> " .. text)
end

-- The stage's main camera (the loading scene has one), made to look at the table.
local function set_up_camera()
  local cam = Camera.main
  if IsNil(cam) then
    local go = GameObject.New("Blocks Camera")
    go.tag = "MainCamera"
    cam = go:AddComponent(Camera)
  end
  cam.transform.position = Vector3(0, 0, -10)
  cam.orthographic = true
  cam.orthographicSize = 3.6
  cam.backgroundColor = TABLE
  return cam
end

local function sprite_object(name, sprite, position, order)
  local go = GameObject.New(name)
  go.transform.position = position
  local r = go:AddComponent(SpriteRenderer)
  r.sprite = sprite
  r.sortingOrder = order
  return go, r
end

local function make_piece(p)
  local piece_sprite, outline_sprite = Shapes.Make(p.kind, p.color)
  local _, outline = sprite_object(p.kind .. " outline", outline_sprite, p.to, 0)
  outline.color = OUTLINE
  outlines[#outlines + 1] = outline
  local piece = sprite_object(p.kind, piece_sprite, p.from, 1)
  piece:AddComponent(BoxCollider2D).size = Vector2(Shapes.units, Shapes.units)
  local drag = piece:AddComponent(SpriteDrag)
  drag.dragChangeScale = 1.15
  drag.dragChangeOrder = 10
  drag.backEffect = SpriteDrag.DragBackEffect.TweenPosition
  drag.backDuring = BACK_SECONDS
  drag.OnBeginDragAction:Add(function()
    say("picked up the " .. p.kind)
  end)
  -- Decided as the finger lifts: near its outline the piece stays (and snaps in), anywhere
  -- else the release sends it back with the tween.
  local near = false
  drag.releaseAutoBack = true
  drag.OnPrevEndDragAction:Add(function(d)
    near = Vector3.Distance(piece.transform.position, p.to) <= SNAP_DISTANCE
    d.releaseAutoBack = not near
  end)
  drag.OnEndDragAction:Add(function(d)
    if not near then
      say("the " .. p.kind .. " goes back")
      return
    end
    piece.transform.position = p.to
    d.canDrag = false
    placed = placed + 1
    say(string.format("the %s snapped onto its outline (%d of %d)", p.kind, placed, #PIECES))
    if placed == #PIECES then
      camera.backgroundColor = TABLE_DONE
      say("every piece is in place")
    end
  end)
end

-- The outlines blink twice: a hint after a tap on nothing.
local function blink_outlines()
  StartCoroutine(function()
    for _ = 1, 2 do
      for _, o in ipairs(outlines) do o.color = OUTLINE_HINT end
      WaitForSeconds(0.15)
      for _, o in ipairs(outlines) do o.color = OUTLINE end
      WaitForSeconds(0.15)
    end
  end)
end

-- The loading canvas that brought us here stays (it holds this stage's Lua host) but is no
-- longer drawn over the table.
local function hide_loading_canvas()
  local canvas = GameObject.Find("[MainAppLoading]")
  if canvas then canvas:GetComponent(Canvas).enabled = false end
end

function Main()
  say("running in a fresh Lua host (the stage before: " .. LuaManager.PreviousApp() .. ")")
  hide_loading_canvas()
  camera = set_up_camera()
  for _, p in ipairs(PIECES) do make_piece(p) end
  local input = GameObject.New("Blocks Input"):AddComponent(SpriteLayerInputManager)
  input.OnClickNone:Add(function(e)
    say(string.format("a tap on empty space at (%.1f, %.1f): the outlines blink", e.position.x, e.position.y))
    blink_outlines()
  end)
  say(#PIECES .. " pieces to place")
end
