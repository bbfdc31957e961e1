// Time for scripts: the frame clock (read-only but for timeScale and fixedDeltaTime).
#include "engine/core/engine.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_stack.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Gives scripts the engine's clock as static properties. Each getter fetches the current engine's
// clock through t() at the moment of the call and hands one field to push, which leaves a Lua
// number and reports one result. The two setters check their value first and then write the field
// directly, so the next read returns it.
engine::Time& t() { return engine::Engine::current().time(); }
int push(lua_State* L, double d) {
  lua_pushnumber(L, d);
  return 1;
}

int w_delta(lua_State* L) { return push(L, t().delta_time); }
int w_unscaled_delta(lua_State* L) { return push(L, t().unscaled_delta_time); }
int w_time(lua_State* L) { return push(L, t().time); }
int w_unscaled_time(lua_State* L) { return push(L, t().unscaled_time); }
int w_realtime(lua_State* L) { return push(L, t().realtime_since_startup); }
// Lua numbers are doubles here, so the count stays exact up to 2^53.
int w_frame_count(lua_State* L) { return push(L, static_cast<double>(t().frame_count)); }
int w_fixed_delta(lua_State* L) { return push(L, t().fixed_delta_time); }
int w_fixed_time(lua_State* L) { return push(L, t().fixed_time); }
int w_max_delta(lua_State* L) { return push(L, t().maximum_delta_time); }
int w_time_scale(lua_State* L) { return push(L, t().time_scale); }
int w_set_time_scale(lua_State* L) {
  // A static property has no receiver, so the new value is argument 1, not 2 as in instance
  // setters.
  double s = lua::check_number(L, 1);
  // Zero is allowed; a negative value raises before the clock is touched.
  if (s < 0) lua::raise("timeScale must not be negative");
  t().time_scale = s;
  return 0;
}
int w_set_fixed_delta(lua_State* L) {
  double d = lua::check_number(L, 1);
  // Zero is refused here, unlike for timeScale, because a fixed step of zero would never move time
  // forward.
  if (d <= 0) lua::raise("fixedDeltaTime must be positive");
  t().fixed_delta_time = d;
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Time) {
  b.cls<engine::Time>("Time")
      .static_property("deltaTime", lua::guarded<w_delta>)
      .static_property("unscaledDeltaTime", lua::guarded<w_unscaled_delta>)
      .static_property("time", lua::guarded<w_time>)
      .static_property("unscaledTime", lua::guarded<w_unscaled_time>)
      .static_property("realtimeSinceStartup", lua::guarded<w_realtime>)
      .static_property("frameCount", lua::guarded<w_frame_count>)
      .static_property("fixedDeltaTime", lua::guarded<w_fixed_delta>, lua::guarded<w_set_fixed_delta>)
      .static_property("fixedTime", lua::guarded<w_fixed_time>)
      .static_property("maximumDeltaTime", lua::guarded<w_max_delta>)
      .static_property("timeScale", lua::guarded<w_time_scale>, lua::guarded<w_set_time_scale>);
}
