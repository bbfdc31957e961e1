// Vector2 for scripts: a value with fields x, y, arithmetic and the usual helpers.
#include <cmath>

#include <glm/glm.hpp>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"
#include "lua/binding/vector_binding.h"

using sprout::lua::check_number;
using sprout::lua::opt_number;
using sprout::lua::vectors::normalized;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

// Gives scripts a two-component vector on top of glm::vec2. This accessor returns a reference into
// the argument at the given slot, so a wrapper can either change the script's vector in place, as
// Set does, or compute a new one and return it through ret. What the vector sizes share is added
// by add_common_members; the rest is registered after it.
glm::vec2& self(lua_State* L, int idx = 1) { return arg<glm::vec2>(L, idx); }

// A missing component becomes 0, so Vector2.New(3) is (3, 0).
int w_new(lua_State* L) { return ret(L, glm::vec2(opt_number(L, 1, 0), opt_number(L, 2, 0))); }
// Writes through the reference, so the caller's own vector changes. Both numbers are required
// here, unlike in w_new.
int w_set(lua_State* L) {
  self(L) = glm::vec2(check_number(L, 2), check_number(L, 3));
  return 0;
}

// Builds a new vector on each read, so a script that changes the result does not change the
// constant.
int w_s_zero(lua_State* L) { return ret(L, glm::vec2(0)); }
int w_s_one(lua_State* L) { return ret(L, glm::vec2(1)); }
int w_s_up(lua_State* L) { return ret(L, glm::vec2(0, 1)); }
int w_s_down(lua_State* L) { return ret(L, glm::vec2(0, -1)); }
int w_s_left(lua_State* L) { return ret(L, glm::vec2(-1, 0)); }
int w_s_right(lua_State* L) { return ret(L, glm::vec2(1, 0)); }

int w_angle(lua_State* L) {
  glm::vec2 a = normalized(self(L, 1));
  glm::vec2 b = normalized(self(L, 2));
  // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives NaN;
  // the clamp prevents that. For (1, 0) and (0, 1) the dot is 0 and the result is 90. The angle
  // has no sign and lies between 0 and 180.
  return ret(L, glm::degrees(std::acos(glm::clamp(glm::dot(a, b), -1.0f, 1.0f))));
}

}  // namespace

SPROUT_LUA_BINDER(Vector2) {
  auto c = b.cls<glm::vec2>("Vector2");
  lua::vectors::add_common_members<glm::vec2>(c);
  c.constructor(w_new)
      .property("x", member<&glm::vec2::x>.get, member<&glm::vec2::x>.set)
      .property("y", member<&glm::vec2::y>.get, member<&glm::vec2::y>.set)
      .method("Set", lua::guarded<w_set>)
      .static_property("zero", lua::guarded<w_s_zero>)
      .static_property("one", lua::guarded<w_s_one>)
      .static_property("up", lua::guarded<w_s_up>)
      .static_property("down", lua::guarded<w_s_down>)
      .static_property("left", lua::guarded<w_s_left>)
      .static_property("right", lua::guarded<w_s_right>)
      .static_method("Angle", lua::guarded<w_angle>);
}
