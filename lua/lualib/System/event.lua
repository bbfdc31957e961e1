-- Multicast events for scripts. A handler is a function, or a function with the object it is
-- called on (fn(obj, ...)). Handlers added while the event runs wait for its next run; handlers
-- removed while it runs are skipped at once.
--
--   local e = event("Name")
--   e:Add(fn[, obj])     e:Remove(fn[, obj])     e:Clear()     e:Count()     e(...)

local setmetatable, select = setmetatable, select

local Event = {}
Event.__index = Event

function Event:Add(fn, obj)
  assert(type(fn) == "function", "event handler must be a function")
  local list = self._list
  list[#list + 1] = {fn = fn, obj = obj}
end

function Event:Remove(fn, obj)
  local list = self._list
  for i = #list, 1, -1 do
    local h = list[i]
    if h.fn == fn and h.obj == obj and not h.removed then
      h.removed = true
      table.remove(list, i)
      return true
    end
  end
  return false
end

function Event:Clear()
  for _, h in ipairs(self._list) do h.removed = true end
  self._list = {}
end

function Event:Count()
  return #self._list
end

function Event:__call(...)
  -- A snapshot: the list may change while handlers run.
  local list = self._list
  local n = #list
  local snapshot = {}
  for i = 1, n do snapshot[i] = list[i] end
  for i = 1, n do
    local h = snapshot[i]
    if not h.removed then
      if h.obj ~= nil then
        h.fn(h.obj, ...)
      else
        h.fn(...)
      end
    end
  end
end

function Event:__tostring()
  return "event " .. self.name .. " (" .. #self._list .. " handlers)"
end

return function(name)
  return setmetatable({name = name or "event", _list = {}}, Event)
end
