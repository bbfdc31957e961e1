// Vector3 for scripts: a value (copied across), fields x, y, z, arithmetic and the usual helpers.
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

// Gives scripts a three-component vector on top of glm::vec3. Wrappers reach their operands
// through this reference: Set and the instance Normalize write back through it, while the static
// helpers leave their arguments alone and return a new vector or number. The binder adds the
// members common to the vector sizes first and then its own.
glm::vec3& self(lua_State* L, int idx = 1) { return arg<glm::vec3>(L, idx); }

int w_new(lua_State* L) {
  return ret(L, glm::vec3(opt_number(L, 1, 0), opt_number(L, 2, 0), opt_number(L, 3, 0)));
}

// Slot 1 is the vector itself, so the components start at slot 2, and all three are required.
int w_set(lua_State* L) {
  self(L) = glm::vec3(check_number(L, 2), check_number(L, 3), check_number(L, 4));
  return 0;
}
// Changes the vector and returns nothing, for v:Normalize(). The static Vector3.Normalize(v) is
// w_normalize, which returns a new vector; the two share a name without clashing because one lives
// in the methods table and the other in the class table.
int w_normalize_in_place(lua_State* L) {
  self(L) = normalized(self(L));
  return 0;
}

int w_s_zero(lua_State* L) { return ret(L, glm::vec3(0)); }
int w_s_one(lua_State* L) { return ret(L, glm::vec3(1)); }
int w_s_up(lua_State* L) { return ret(L, glm::vec3(0, 1, 0)); }
int w_s_down(lua_State* L) { return ret(L, glm::vec3(0, -1, 0)); }
int w_s_left(lua_State* L) { return ret(L, glm::vec3(-1, 0, 0)); }
int w_s_right(lua_State* L) { return ret(L, glm::vec3(1, 0, 0)); }
// Forward is +z, which is also the cross product of right and up.
int w_s_forward(lua_State* L) { return ret(L, glm::vec3(0, 0, 1)); }
int w_s_back(lua_State* L) { return ret(L, glm::vec3(0, 0, -1)); }

// The order of the arguments matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them
// flips the sign.
int w_cross(lua_State* L) { return ret(L, glm::cross(self(L, 1), self(L, 2))); }
// Multiplies component by component: (1, 2, 3) and (2, 2, 2) give (2, 4, 6).
int w_scale(lua_State* L) { return ret(L, self(L, 1) * self(L, 2)); }
// Chosen per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 4) give (1, 2,
// 0).
int w_min(lua_State* L) { return ret(L, glm::min(self(L, 1), self(L, 2))); }
int w_max(lua_State* L) { return ret(L, glm::max(self(L, 1), self(L, 2))); }
int w_normalize(lua_State* L) { return ret(L, normalized(self(L, 1))); }
// The factor is not clamped: between 0 and 10 a factor of 1.5 gives 15.
int w_lerp_unclamped(lua_State* L) {
  return ret(L, glm::mix(self(L, 1), self(L, 2), static_cast<float>(check_number(L, 3))));
}
int w_angle(lua_State* L) {
  glm::vec3 a = normalized(self(L, 1));
  glm::vec3 b = normalized(self(L, 2));
  // The clamp keeps rounding from pushing acos outside its domain, which would give NaN.
  return ret(L, glm::degrees(std::acos(glm::clamp(glm::dot(a, b), -1.0f, 1.0f))));
}
// From (0, 0, 0) towards (3, 4, 0) with a step of 1 the distance is 5 and the result (0.6, 0.8,
// 0). A step of 5 or more lands on the target.
int w_move_towards(lua_State* L) {
  glm::vec3 from = self(L, 1);
  glm::vec3 to = self(L, 2);
  float max_delta = static_cast<float>(check_number(L, 3));
  glm::vec3 d = to - from;
  float len = glm::length(d);
  // Returning the target itself avoids both overshoot and rounding error at arrival. The test for
  // zero matters when the step is negative, since the first test then fails and the division below
  // would be by zero.
  if (len <= max_delta || len == 0.0f) return ret(L, to);
  return ret(L, from + d / len * max_delta);
}

}  // namespace

SPROUT_LUA_BINDER(Vector3) {
  auto c = b.cls<glm::vec3>("Vector3");
  lua::vectors::add_common_members<glm::vec3>(c);
  c.constructor(w_new)
      .property("x", member<&glm::vec3::x>.get, member<&glm::vec3::x>.set)
      .property("y", member<&glm::vec3::y>.get, member<&glm::vec3::y>.set)
      .property("z", member<&glm::vec3::z>.get, member<&glm::vec3::z>.set)
      .method("Set", lua::guarded<w_set>)
      .method("Normalize", lua::guarded<w_normalize_in_place>)
      .static_property("zero", lua::guarded<w_s_zero>)
      .static_property("one", lua::guarded<w_s_one>)
      .static_property("up", lua::guarded<w_s_up>)
      .static_property("down", lua::guarded<w_s_down>)
      .static_property("left", lua::guarded<w_s_left>)
      .static_property("right", lua::guarded<w_s_right>)
      .static_property("forward", lua::guarded<w_s_forward>)
      .static_property("back", lua::guarded<w_s_back>)
      .static_method("Cross", lua::guarded<w_cross>)
      .static_method("Scale", lua::guarded<w_scale>)
      .static_method("Min", lua::guarded<w_min>)
      .static_method("Max", lua::guarded<w_max>)
      .static_method("LerpUnclamped", lua::guarded<w_lerp_unclamped>)
      .static_method("Angle", lua::guarded<w_angle>)
      .static_method("MoveTowards", lua::guarded<w_move_towards>)
      .static_method("Magnitude", lua::guarded<lua::vectors::Ops<glm::vec3>::magnitude>)
      .static_method("Normalize", lua::guarded<w_normalize>);
}
