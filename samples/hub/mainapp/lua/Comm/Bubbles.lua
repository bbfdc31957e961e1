-- Soap bubbles from a pool: the hub blows a few, puts them back and blows again, so the
-- second round reuses the first round's copies instead of making new ones.
local Bubbles = {}

function Bubbles.Blow(count)
  local pool = GameObject.New("[PoolManager]"):AddComponent(PoolManager)
  local bubble = GameObject.New("Bubble")
  bubble:SetActive(false)  -- the template itself never shows
  pool:Init(bubble, count)
  local first = {}
  for i = 1, count do first[i] = pool:Get(bubble) end
  for _, b in ipairs(first) do pool:BackToPool("Bubble", b) end
  local reused = 0
  for _ = 1, count do
    local b = pool:Get(bubble)
    for _, old in ipairs(first) do
      if b == old then reused = reused + 1 end
    end
  end
  return reused
end

return Bubbles
