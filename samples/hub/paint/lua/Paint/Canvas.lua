-- The paint game: colours picked from the palette fill the picture.
local Canvas = {}

function Canvas.Start(picture)
  Debug.Log("Paint>> picture " .. tostring(picture))
end

return Canvas
