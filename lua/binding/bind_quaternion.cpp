// Quaternion for scripts: a value with fields x, y, z, w; rotations compose with `*` and rotate
// vectors with `q * v`. Euler angles are degrees, applied Z, then X, then Y, as transforms do.
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/value_binding.h"

using sprout::lua::check_number;
using sprout::lua::opt_number;

namespace lua = sprout::lua;
using namespace sprout::lua::values;

namespace {

// Returns a reference to the script's own value, so assigning through it, as w_set_euler does,
// changes the quaternion in place. Functions with two operands pass 2 for the second.
glm::quat& self(lua_State* L, int idx = 1) { return arg<glm::quat>(L, idx); }
glm::vec3& vec(lua_State* L, int idx) { return arg<glm::vec3>(L, idx); }

// In a quaternion product the rightmost factor acts first, so Y * X * Z turns about Z, then X,
// then Y; reordering the factors changes the result. For (0, 90, 0) the X and Z factors are
// identity and the result is y = w = 0.7071, the sine and cosine of half the angle.
glm::quat from_euler(glm::vec3 degrees) {
  glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Scripts pass x, y, z, w, and missing ones default to 0, 0, 0, 1, so Quaternion() is the
// identity. The values are not normalized.
int w_new(lua_State* L) {
  // glm takes w first.
  return ret(L, glm::quat(static_cast<float>(opt_number(L, 4, 1)), static_cast<float>(opt_number(L, 1, 0)),
                          static_cast<float>(opt_number(L, 2, 0)), static_cast<float>(opt_number(L, 3, 0))));
}
int w_get_euler(lua_State* L) { return ret(L, glm::degrees(glm::eulerAngles(self(L)))); }
int w_set_euler(lua_State* L) {
  self(L) = from_euler(vec(L, 2));
  return 0;
}
// Gives a new value and leaves the original alone; glm returns the identity for a quaternion of
// zero length.
int w_normalized(lua_State* L) { return ret(L, glm::normalize(self(L))); }

int w_s_identity(lua_State* L) { return ret(L, glm::quat(1, 0, 0, 0)); }
int w_euler_numbers(lua_State* L) {
  return ret(L, from_euler(glm::vec3(check_number(L, 1), check_number(L, 2), check_number(L, 3))));
}
int w_euler_vector(lua_State* L) { return ret(L, from_euler(vec(L, 1))); }
int w_angle_axis(lua_State* L) {
  glm::vec3 axis = vec(L, 2);
  float len = glm::length(axis);
  // An axis this short has no usable direction, and dividing by its length would give huge or NaN
  // components. Longer axes need not be unit length: AngleAxis(90, (0, 2, 0)) divides by 2 and
  // turns 90 degrees about y.
  if (len < 1e-6f) return ret(L, glm::quat(1, 0, 0, 0));
  return ret(L, glm::angleAxis(glm::radians(static_cast<float>(check_number(L, 1))), axis / len));
}
int w_inverse(lua_State* L) { return ret(L, glm::inverse(self(L, 1))); }
int w_dot(lua_State* L) { return ret(L, glm::dot(self(L, 1), self(L, 2))); }
int w_angle(lua_State* L) {
  // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
  // just above 1, where acos gives NaN, hence the min. The factor 2 is there because a quaternion
  // holds half the angle: a dot of 0.7071 gives 45 degrees, so 90.
  float d = std::fabs(glm::dot(glm::normalize(self(L, 1)), glm::normalize(self(L, 2))));
  return ret(L, glm::degrees(2.0f * std::acos(glm::min(d, 1.0f))));
}
int w_slerp(lua_State* L) {
  // Clamping prevents extrapolation: t = 1.5 gives the second rotation.
  float t = glm::clamp(static_cast<float>(check_number(L, 3)), 0.0f, 1.0f);
  return ret(L, glm::slerp(self(L, 1), self(L, 2), t));
}
int w_lerp(lua_State* L) {
  float t = glm::clamp(static_cast<float>(check_number(L, 3)), 0.0f, 1.0f);
  // Copies, because b may be negated below and the script's own value must not change.
  glm::quat a = self(L, 1);
  glm::quat b = self(L, 2);
  // A negative dot means b lies on the far side; negating it keeps the same rotation but blends
  // along the shorter way.
  if (glm::dot(a, b) < 0) b = -b;
  // Blending by component shortens the quaternion, so it is normalized. Halfway from the identity
  // to 180 degrees about y gives w = y = 0.5, which becomes 0.7071 each, a turn of 90 degrees.
  return ret(L, glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                         a.z + (b.z - a.z) * t)));
}
int w_from_to(lua_State* L) {
  glm::vec3 a = vec(L, 1);
  glm::vec3 b = vec(L, 2);
  // glm::rotation needs unit vectors, and a vector near zero cannot be normalized, so either one
  // gives the identity.
  if (glm::length(a) < 1e-6f || glm::length(b) < 1e-6f) return ret(L, glm::quat(1, 0, 0, 0));
  return ret(L, glm::rotation(glm::normalize(a), glm::normalize(b)));
}
int w_look_rotation(lua_State* L) {
  glm::vec3 forward = vec(L, 1);
  // Without an up vector, or with nil, +y is used.
  glm::vec3 up = lua_isnoneornil(L, 2) ? glm::vec3(0, 1, 0) : vec(L, 2);
  if (glm::length(forward) < 1e-6f) return ret(L, glm::quat(1, 0, 0, 0));
  // glm looks down -z; scripts' forward is +z.
  return ret(L, glm::quatLookAtLH(glm::normalize(forward), up));
}

// q * q composes; q * v rotates v.
int w_mul(lua_State* L) {
  glm::quat q = self(L, 1);
  // Only an exact Vector3 selects rotation; any other operand is checked as a quaternion.
  if (sprout::lua::class_at(L, 2) == &sprout::lua::class_info<glm::vec3>()) return ret(L, q * vec(L, 2));
  return ret(L, q * self(L, 2));
}
int w_eq(lua_State* L) {
  // Equality has a small tolerance, so rounding does not separate equal rotations. The sign
  // counts, unlike in w_angle: q and -q give a dot of -1 and compare as different.
  lua_pushboolean(L, glm::dot(self(L, 1), self(L, 2)) > 1.0f - 1e-6f);
  return 1;
}
int w_tostring(lua_State* L) {
  glm::quat q = self(L);
  char buf[128];
  // Prints in the order the script constructor takes, x to w; snprintf cuts longer text to fit the
  // buffer.
  std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
  lua_pushstring(L, buf);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Quaternion) {
  // The static functions take their operands from index 1, so self(L, 1) is there an ordinary
  // first argument. Euler is chosen by argument types, and both forms end in from_euler.
  b.cls<glm::quat>("Quaternion")
      .constructor(w_new)
      .property("x", member<&glm::quat::x>.get, member<&glm::quat::x>.set)
      .property("y", member<&glm::quat::y>.get, member<&glm::quat::y>.set)
      .property("z", member<&glm::quat::z>.get, member<&glm::quat::z>.set)
      .property("w", member<&glm::quat::w>.get, member<&glm::quat::w>.set)
      .property("eulerAngles", lua::guarded<w_get_euler>, lua::guarded<w_set_euler>)
      .property("normalized", lua::guarded<w_normalized>)
      .static_property("identity", lua::guarded<w_s_identity>)
      .static_overloads("Euler", {{"number number number", w_euler_numbers}, {"Vector3", w_euler_vector}})
      .static_method("AngleAxis", lua::guarded<w_angle_axis>)
      .static_method("Inverse", lua::guarded<w_inverse>)
      .static_method("Dot", lua::guarded<w_dot>)
      .static_method("Angle", lua::guarded<w_angle>)
      .static_method("Slerp", lua::guarded<w_slerp>)
      .static_method("Lerp", lua::guarded<w_lerp>)
      .static_method("FromToRotation", lua::guarded<w_from_to>)
      .static_method("LookRotation", lua::guarded<w_look_rotation>)
      .meta("__mul", lua::guarded<w_mul>)
      .meta("__eq", lua::guarded<w_eq>)
      .meta("__tostring", lua::guarded<w_tostring>);
}
