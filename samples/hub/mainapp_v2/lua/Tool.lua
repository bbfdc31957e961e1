-- Small helpers the hub's screens share. The hub's content version is written here so that
-- every screen can show it.
local Tool = {}

Tool.VERSION = "hub 2"

function Tool.Greeting()
  return "Hello from Sprout Hub 2, now with building blocks!"
end

-- "a, b, c" from a list of strings.
function Tool.Join(list)
  return table.concat(list, ", ")
end

return Tool
