// Finding and calling script functions from C++, all inside the protected-call path (lookups may
// run metamethods, which may raise):
//
//   find_function(state, "Panel.Awake", &err)   the global function at a dotted path: every segment
//                                               but the last is walked from the globals with
//                                               ordinary indexing through tables, the last is read
//                                               raw; pushed when found
//   call_method(state, instance, "OnClick", args...)   instance:OnClick(args...) when the method
//                                               exists (ordinary indexing, so inherited methods
//                                               count)
//
// A value that is there but is not a function is a script error of the lookup.
#pragma once

#include <string>
#include <string_view>

#include <lua.hpp>

#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_state.h"

namespace sprout::lua {

enum class Lookup { Found, Missing, Failed };

// On Found the function is on the stack [-0, +1]; otherwise nothing is pushed and, on Failed,
// `error` is filled.
Lookup find_function(LuaState& state, std::string_view dotted, LuaError* error);

// Pushes the helper that calls a field of a table when present:
// helper(t, name, with_self, ...) -> false when t[name] is nil, else true and the results of
// t[name](t, ...) (with_self) or t[name](...). [-0, +1]
void push_field_caller(lua_State* L);

// Calls t[name](args...) (or t[name](t, args...) with `with_self`) when the field exists,
// keeping its results in `results` when given. Missing: nothing happens. Errors: filled into
// `error`, or logged with `what` when `error` is null; the result is then Failed.
template <class... A>
Lookup call_field(LuaState& state, const LuaRef& t, const char* name, bool with_self, std::vector<LuaValue>* results,
                  LuaError* error, std::string_view what, const A&... args) {
  if (!state.is_open() || !t.valid()) return Lookup::Missing;
  lua_State* L = state.L();
  int base = lua_gettop(L);
  push_field_caller(L);
  t.push(L);
  lua_pushstring(L, name);
  lua_pushboolean(L, with_self ? 1 : 0);
  (push(L, args), ...);
  if (!state.pcall(static_cast<int>(sizeof...(A)) + 3, LUA_MULTRET, error, what)) return Lookup::Failed;
  bool ran = lua_toboolean(L, base + 1) != 0;
  if (results) {
    results->clear();
    for (int i = base + 2; i <= lua_gettop(L); ++i) results->push_back(to_value(L, i));
  }
  lua_settop(L, base);
  return ran ? Lookup::Found : Lookup::Missing;
}

// self:name(args...) when the method exists (ordinary indexing: inherited methods count).
template <class... A>
Lookup call_method(LuaState& state, const LuaRef& self, const char* name, LuaError* error, std::string_view what,
                   const A&... args) {
  return call_field(state, self, name, true, nullptr, error, what, args...);
}

// For bound functions, on the calling thread: pushes the function at a dotted path and returns
// true, or pushes nothing and returns false when it is missing; a non-function raises.
bool push_function_in(lua_State* L, std::string_view dotted);

// The global named `name` (ordinary indexing of the globals), pushed, or Failed with `error`.
Lookup get_global(LuaState& state, std::string_view name, LuaError* error);

}  // namespace sprout::lua
