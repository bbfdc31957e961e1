// Debug for scripts: lines to the engine log. Any value is logged as Lua's tostring shows it.
#include <string>

#include "engine/core/log.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_stack.h"

namespace engine = sprout::engine;

namespace {

// Calls the global tostring on the argument; runs inside the bound call, so a failing
// __tostring raises in the script as it would in Lua.
std::string text_of(lua_State* L, int idx) {
  lua_getglobal(L, "tostring");
  lua_pushvalue(L, idx);
  lua_call(L, 1, 1);
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string out = s ? std::string(s, n) : std::string("nil");
  lua_pop(L, 1);
  return out;
}

int w_log(lua_State* L) {
  engine::Log::info(text_of(L, 1));
  return 0;
}
int w_warning(lua_State* L) {
  engine::Log::warning(text_of(L, 1));
  return 0;
}
int w_error(lua_State* L) {
  engine::Log::error(text_of(L, 1));
  return 0;
}

// The class of Debug's static members; nothing of it exists in C++.
struct DebugClass {};

}  // namespace

SPROUT_LUA_BINDER(Debug) {
  b.cls<DebugClass>("Debug").static_method("Log", w_log).static_method("LogWarning", w_warning).static_method(
      "LogError", w_error);
}
