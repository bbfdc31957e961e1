// Vector2 for scripts: a value with fields x, y, arithmetic and the usual helpers.
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"

using sprout::lua::check_number;
using sprout::lua::opt_number;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

glm::vec2& self(lua_State* L, int idx = 1) { return arg<glm::vec2>(L, idx); }
glm::vec2 normalized(glm::vec2 v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : glm::vec2(0);
}

int w_new(lua_State* L) { return ret(L, glm::vec2(opt_number(L, 1, 0), opt_number(L, 2, 0))); }
int w_magnitude(lua_State* L) { return ret(L, glm::length(self(L))); }
int w_sqr_magnitude(lua_State* L) { return ret(L, glm::dot(self(L), self(L))); }
int w_normalized(lua_State* L) { return ret(L, normalized(self(L))); }
int w_set(lua_State* L) {
  self(L) = glm::vec2(check_number(L, 2), check_number(L, 3));
  return 0;
}

int w_s_zero(lua_State* L) { return ret(L, glm::vec2(0)); }
int w_s_one(lua_State* L) { return ret(L, glm::vec2(1)); }
int w_s_up(lua_State* L) { return ret(L, glm::vec2(0, 1)); }
int w_s_down(lua_State* L) { return ret(L, glm::vec2(0, -1)); }
int w_s_left(lua_State* L) { return ret(L, glm::vec2(-1, 0)); }
int w_s_right(lua_State* L) { return ret(L, glm::vec2(1, 0)); }

int w_distance(lua_State* L) { return ret(L, glm::distance(self(L, 1), self(L, 2))); }
int w_dot(lua_State* L) { return ret(L, glm::dot(self(L, 1), self(L, 2))); }
int w_lerp(lua_State* L) {
  float t = glm::clamp(static_cast<float>(check_number(L, 3)), 0.0f, 1.0f);
  return ret(L, glm::mix(self(L, 1), self(L, 2), t));
}
int w_angle(lua_State* L) {
  glm::vec2 a = normalized(self(L, 1));
  glm::vec2 b = normalized(self(L, 2));
  return ret(L, glm::degrees(std::acos(glm::clamp(glm::dot(a, b), -1.0f, 1.0f))));
}

int w_add(lua_State* L) { return ret(L, self(L, 1) + self(L, 2)); }
int w_sub(lua_State* L) { return ret(L, self(L, 1) - self(L, 2)); }
int w_unm(lua_State* L) { return ret(L, -self(L, 1)); }
int w_mul(lua_State* L) {
  if (lua_type(L, 1) == LUA_TNUMBER) return ret(L, self(L, 2) * static_cast<float>(lua_tonumber(L, 1)));
  return ret(L, self(L, 1) * static_cast<float>(check_number(L, 2)));
}
int w_div(lua_State* L) { return ret(L, self(L, 1) / static_cast<float>(check_number(L, 2))); }
int w_eq(lua_State* L) {
  glm::vec2 d = self(L, 1) - self(L, 2);
  lua_pushboolean(L, glm::dot(d, d) < 1e-10f);
  return 1;
}
int w_tostring(lua_State* L) {
  glm::vec2 v = self(L);
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
  lua_pushstring(L, buf);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Vector2) {
  b.cls<glm::vec2>("Vector2")
      .constructor(w_new)
      .property("x", member<&glm::vec2::x>.get, member<&glm::vec2::x>.set)
      .property("y", member<&glm::vec2::y>.get, member<&glm::vec2::y>.set)
      .property("magnitude", lua::guarded<w_magnitude>)
      .property("sqrMagnitude", lua::guarded<w_sqr_magnitude>)
      .property("normalized", lua::guarded<w_normalized>)
      .method("Set", lua::guarded<w_set>)
      .method("Clone", lua::guarded<clone<glm::vec2>>)
      .static_property("zero", lua::guarded<w_s_zero>)
      .static_property("one", lua::guarded<w_s_one>)
      .static_property("up", lua::guarded<w_s_up>)
      .static_property("down", lua::guarded<w_s_down>)
      .static_property("left", lua::guarded<w_s_left>)
      .static_property("right", lua::guarded<w_s_right>)
      .static_method("Distance", lua::guarded<w_distance>)
      .static_method("Dot", lua::guarded<w_dot>)
      .static_method("Lerp", lua::guarded<w_lerp>)
      .static_method("Angle", lua::guarded<w_angle>)
      .meta("__add", lua::guarded<w_add>)
      .meta("__sub", lua::guarded<w_sub>)
      .meta("__mul", lua::guarded<w_mul>)
      .meta("__div", lua::guarded<w_div>)
      .meta("__unm", lua::guarded<w_unm>)
      .meta("__eq", lua::guarded<w_eq>)
      .meta("__tostring", lua::guarded<w_tostring>);
}
