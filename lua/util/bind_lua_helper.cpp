// LuaHelper for scripts. The call-throughs call the Lua function on the calling coroutine, so
// its errors reach the script that called them.
#include <string>

#include "lua/binding/class_builder.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/util/lua_helper.h"

namespace lua = sprout::lua;
using sprout::LuaHelper;

namespace {

// GetType(name) -> the class table, or nil
int w_get_type(lua_State* L) {
  const lua::ClassInfo* cls = LuaHelper::GetType(lua::check_string(L, 1));
  if (!cls) {
    lua_pushnil(L);
    return 1;
  }
  lua::push_class_table(L, *cls);
  return 1;
}

// Calls the function at `fn_idx` with the string at 1 when it is a function. [-0, +0]
void call_with(lua_State* L, int fn_idx) {
  if (lua_type(L, fn_idx) != LUA_TFUNCTION) return;
  lua_pushvalue(L, fn_idx);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
}

// OnCallLuaFunc(bytes, fn)
int w_on_call(lua_State* L) {
  size_t length = lua::check_string(L, 1).size();
  if (!lua::is_none_or_nil(L, 2)) lua::check_function(L, 2);
  call_with(L, 2);
  LuaHelper::LogCallLength(length);
  return 0;
}

// OnJsonCallFunc(text, fn)
int w_on_json(lua_State* L) {
  LuaHelper::LogJsonCall(lua::check_string(L, 1));
  if (!lua::is_none_or_nil(L, 2)) lua::check_function(L, 2);
  call_with(L, 2);
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(LuaHelper) {
  b.cls<LuaHelper>("LuaHelper")
      .static_method("GetType", w_get_type)
      .static_method("OnCallLuaFunc", w_on_call)
      .static_method("OnJsonCallFunc", w_on_json);
}
