-- Small helpers the game scripts share: classes for LuaComponent scripts, bound handlers and
-- table utilities.

-- class(name[, super]) -> a class table with New(...), which makes an instance whose metatable
-- is the class (so LuaComponent.Get(go, Class) finds it) and calls instance:ctor(...) when the
-- class or a base defines it.
function class(name, super)
  local cls = {__cname = name, super = super}
  cls.__index = cls
  if super then setmetatable(cls, {__index = super}) end
  function cls.New(...)
    local instance = setmetatable({}, cls)
    if instance.ctor then instance:ctor(...) end
    return instance
  end
  return cls
end

-- handler(obj, method) -> a function calling obj:method(...), for callbacks that take a plain
-- function.
function handler(obj, method)
  return function(...) return method(obj, ...) end
end

function table.keys(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  return keys
end

function table.indexof(t, value)
  for i, v in ipairs(t) do
    if v == value then return i end
  end
  return nil
end

function string.split(s, sep)
  local out = {}
  local from = 1
  while true do
    local i, j = string.find(s, sep, from, true)
    if not i then
      out[#out + 1] = string.sub(s, from)
      return out
    end
    out[#out + 1] = string.sub(s, from, i - 1)
    from = j + 1
  end
end
