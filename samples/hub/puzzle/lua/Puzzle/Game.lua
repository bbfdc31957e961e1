-- The puzzle game: a board of pieces that snap into place.
local Game = {}

function Game.Start(level)
  Debug.Log("Puzzle>> level " .. tostring(level) .. ": four pieces to place")
end

return Game
