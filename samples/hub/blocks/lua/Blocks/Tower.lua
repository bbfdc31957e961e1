-- The blocks game: stack blocks into a tower before it tips over.
local Tower = {}

function Tower.Start(height)
  Debug.Log("Blocks>> tower of " .. tostring(height))
end

return Tower
