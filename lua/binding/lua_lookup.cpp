// The two lookups, as bound functions run through the protected-call path.
#include "lua/binding/lua_lookup.h"

#include <cstring>

#include "lua/binding/class_builder.h"
#include "lua/binding/lua_stack.h"

namespace sprout::lua {
namespace {

// Only the address matters: as light userdata it is the registry key under which push_field_caller
// keeps its compiled helper. One key serves several VMs, since each has its own registry.
char kCallerKey;

// The chunk captures type, error and tostring when it runs, so scripts that later replace those
// globals do not change the helper. t[name] is read once, and only nil counts as absent: a field
// holding false raises "is a boolean value".
constexpr const char* kCallerSource = R"lua(
local type, error, tostring = type, error, tostring
return function(t, name, with_self, ...)
  local f = t[name]
  if f == nil then return false end
  if type(f) ~= "function" then
    error("'" .. tostring(name) .. "' is a " .. type(f) .. " value, not a function", 2)
  end
  if with_self then return true, f(t, ...) end
  return true, f(...)
end
)lua";

// The indexing may run a metamethod on the globals table, which is why get_global runs this under
// pcall instead of indexing directly.
int w_get_global(lua_State* L) {
  lua_settop(L, 1);
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

// Pushes the function at the dotted path, or nil when missing; a non-function raises.
void find_impl(lua_State* L, std::string_view name) {
  // For "Panel.Awake" the first pass finds the dot at 5, replaces the globals with Panel and sets
  // start to 6; the second finds no dot and reads "Awake" from Panel.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  for (;;) {
    size_t dot = name.find('.', start);
    // lua_getfield needs a terminated string, which a slice of the view is not, hence the copy.
    std::string seg(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) {
      lua_pushlstring(L, seg.data(), seg.size());
      lua_rawget(L, -2);
      lua_remove(L, -2);
      break;
    }
    lua_getfield(L, -1, seg.c_str());
    lua_remove(L, -2);
    // A nil or other non-table on the way makes the whole path missing, not an error. It also
    // ensures that the raw read of the last segment gets a table.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    start = dot + 1;
  }
  int t = lua_type(L, -1);
  if (t != LUA_TNIL && t != LUA_TFUNCTION) {
    lua_pop(L, 1);
    throw LuaScriptError("Lua function " + std::string(name) + " is not a function (a " + lua_typename(L, t) +
                         " value)");
  }
}

// find(name) -> the function, or nil when missing.
int w_find(lua_State* L) {
  find_impl(L, check_string(L, 1));
  return 1;
}

}  // namespace

Lookup find_function(LuaState& state, std::string_view dotted, LuaError* error) {
  if (!state.is_open()) return Lookup::Missing;
  lua_State* L = state.L();
  push_bound_function(L, w_find, "find");
  lua_pushlstring(L, dotted.data(), dotted.size());
  if (!state.pcall(1, 1, error, dotted)) return Lookup::Failed;
  // w_find returns nil for a missing path, so it is popped here to keep the promise that only
  // Found leaves a value.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return Lookup::Missing;
  }
  return Lookup::Found;
}

void push_field_caller(lua_State* L) {
  lua_pushlightuserdata(L, &kCallerKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  if (luaL_loadbuffer(L, kCallerSource, std::strlen(kCallerSource), "=[binding]") != 0) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  // Running the chunk returns the helper. A copy goes into the registry, so the original stays on
  // top as the result.
  lua_call(L, 0, 1);
  lua_pushlightuserdata(L, &kCallerKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

bool push_function_in(lua_State* L, std::string_view dotted) {
  find_impl(L, dotted);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

Lookup get_global(LuaState& state, std::string_view name, LuaError* error) {
  if (!state.is_open()) return Lookup::Missing;
  lua_State* L = state.L();
  push_bound_function(L, w_get_global, "global");
  lua_pushlstring(L, name.data(), name.size());
  if (!state.pcall(1, 1, error, name)) return Lookup::Failed;
  // A global that is nil still counts as Found, with nil pushed; Missing here means only that the
  // VM is closed.
  return Lookup::Found;
}

}  // namespace sprout::lua
