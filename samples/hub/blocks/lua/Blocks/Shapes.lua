-- The pictures of the blocks game, drawn into textures when the game starts (so the sub-app
-- ships no image files): a filled shape for each piece and a ring of the same shape for the
-- place it belongs.
local Shapes = {}

local SIZE = 96             -- texture side in pixels
local PIXELS_PER_UNIT = 80  -- a piece is 1.2 world units across
local RING = 7              -- outline thickness in pixels
local HALF = SIZE / 2 - 4   -- the shapes' half size, a small margin inside the texture

-- How far inside the shape a point is, in pixels from the centre of the texture (negative
-- outside).
local depth = {
  square = function(x, y)
    return math.min(HALF - math.abs(x), HALF - math.abs(y))
  end,
  circle = function(x, y)
    return HALF - math.sqrt(x * x + y * y)
  end,
  -- Apex up: the base at y = -HALF, the apex at (0, HALF); the slanted edges are the lines
  -- 2|x| + y = HALF, with the normals (±2, 1) / sqrt(5).
  triangle = function(x, y)
    local slant = (HALF - 2 * math.abs(x) - y) / math.sqrt(5)
    return math.min(y + HALF, slant)
  end,
}

local function draw(kind, color, ring)
  local tex = Texture2D(SIZE, SIZE)
  tex.name = kind .. (ring and "_outline" or "")
  tex.wrapMode = TextureWrapMode.Clamp  -- no edge of the picture bleeds in from the other side
  local clear = Color(0, 0, 0, 0)
  local inside = depth[kind]
  local pixels = {}
  for row = 0, SIZE - 1 do
    for col = 0, SIZE - 1 do
      local d = inside(col + 0.5 - SIZE / 2, row + 0.5 - SIZE / 2)
      pixels[#pixels + 1] = (d >= 0 and (not ring or d < RING)) and color or clear
    end
  end
  tex:SetPixels(pixels)
  tex:Apply()
  return Sprite.Create(tex, Rect.New(0, 0, SIZE, SIZE), Vector2(0.5, 0.5), PIXELS_PER_UNIT)
end

-- A piece's side in world units.
Shapes.units = SIZE / PIXELS_PER_UNIT

-- The piece's sprite and its outline's (white, for the renderer's colour to tint).
function Shapes.Make(kind, color)
  return draw(kind, color, false), draw(kind, Color(1, 1, 1, 1), true)
end

return Shapes
