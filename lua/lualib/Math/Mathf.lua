-- Mathf: the number helpers game scripts expect beside Vector3 and Color.
local floor, ceil, abs, min, max = math.floor, math.ceil, math.abs, math.min, math.max

local Mathf = {
  PI = math.pi,
  Deg2Rad = math.pi / 180,
  Rad2Deg = 180 / math.pi,
  Epsilon = 1.4013e-45,
  Infinity = math.huge,
}

function Mathf.Clamp(v, lo, hi)
  if v < lo then return lo end
  if v > hi then return hi end
  return v
end

function Mathf.Clamp01(v) return Mathf.Clamp(v, 0, 1) end
function Mathf.Lerp(a, b, t) return a + (b - a) * Mathf.Clamp01(t) end
function Mathf.LerpUnclamped(a, b, t) return a + (b - a) * t end
function Mathf.InverseLerp(a, b, v)
  if a == b then return 0 end
  return Mathf.Clamp01((v - a) / (b - a))
end
function Mathf.Sign(v) return v >= 0 and 1 or -1 end
function Mathf.Approximately(a, b) return abs(a - b) < max(1e-6 * max(abs(a), abs(b)), 1e-6) end
-- Halves go to the even neighbour, as the engine's rounding does.
function Mathf.Round(v)
  local f = floor(v)
  local d = v - f
  if d > 0.5 or (d == 0.5 and f % 2 == 1) then return f + 1 end
  return f
end
function Mathf.Repeat(t, length) return t - floor(t / length) * length end
function Mathf.PingPong(t, length)
  t = Mathf.Repeat(t, length * 2)
  return length - abs(t - length)
end
function Mathf.MoveTowards(current, target, maxDelta)
  if abs(target - current) <= maxDelta then return target end
  return current + Mathf.Sign(target - current) * maxDelta
end
Mathf.Floor, Mathf.Ceil, Mathf.Abs, Mathf.Min, Mathf.Max = floor, ceil, abs, min, max
Mathf.Sqrt, Mathf.Sin, Mathf.Cos, Mathf.Atan2 = math.sqrt, math.sin, math.cos, math.atan2

return Mathf
