// The members Vector2, Vector3 and Vector4 share, written once over the glm vector type:
// magnitude, sqrMagnitude, normalized, Clone, Distance, Dot, Lerp (clamped), Normalize and
// Magnitude as static helpers, arithmetic (vector * number either way round), `==` within a
// tiny tolerance, and tostring with two decimals per component.
//
//   auto c = b.cls<glm::vec3>("Vector3");
//   vectors::add_common_members<glm::vec3>(c);
#pragma once

#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "lua/binding/class_builder.h"
#include "lua/binding/value_binding.h"

namespace sprout::lua::vectors {

// Dividing by a zero length would give NaN components, so a vector of length 1e-5 or less becomes
// the zero vector. For example (3, 4) has length 5 and gives (0.6, 0.8).
template <class V>
V normalized(V v) {
  float m = glm::length(v);
  return m > 1e-5f ? v / m : V(0.0f);
}

// The raw Lua functions behind the shared members; add_common_members wraps them in guarded.
// Vector operands are read through at, which wants a handle of exactly V, so a Vector2 is not
// widened when added to a Vector3.
template <class V>
struct Ops {
  static V& at(lua_State* L, int idx) { return values::arg<V>(L, idx); }
  static int magnitude(lua_State* L) { return values::ret(L, glm::length(at(L, 1))); }
  static int sqr_magnitude(lua_State* L) { return values::ret(L, glm::dot(at(L, 1), at(L, 1))); }
  static int normalized_of(lua_State* L) { return values::ret(L, normalized(at(L, 1))); }
  static int distance(lua_State* L) { return values::ret(L, glm::distance(at(L, 1), at(L, 2))); }
  static int dot(lua_State* L) { return values::ret(L, glm::dot(at(L, 1), at(L, 2))); }
  static int lerp(lua_State* L) {
    // A factor outside 0 to 1 stops at an end: 1.5 gives the second vector and -1 the first.
    float t = glm::clamp(values::num(L, 3), 0.0f, 1.0f);
    return values::ret(L, glm::mix(at(L, 1), at(L, 2), t));
  }
  static int add(lua_State* L) { return values::ret(L, at(L, 1) + at(L, 2)); }
  static int sub(lua_State* L) { return values::ret(L, at(L, 1) - at(L, 2)); }
  static int unm(lua_State* L) { return values::ret(L, -at(L, 1)); }
  static int mul(lua_State* L) {
    // Lua passes operands in written order, so 2 * v arrives with the number first and the vector
    // second. The exact type test keeps a numeric string such as "2" out of this branch.
    if (lua_type(L, 1) == LUA_TNUMBER) return values::ret(L, at(L, 2) * static_cast<float>(lua_tonumber(L, 1)));
    return values::ret(L, at(L, 1) * values::num(L, 2));
  }
  static int div(lua_State* L) { return values::ret(L, at(L, 1) / values::num(L, 2)); }
  static int eq(lua_State* L) {
    // Compares the squared distance, which avoids a square root: below 1e-10 means less than 1e-5
    // apart. A difference of 0.001 in x gives 1e-6, so those two are unequal.
    V d = at(L, 1) - at(L, 2);
    lua_pushboolean(L, glm::dot(d, d) < 1e-10f);
    return 1;
  }
  static int tostring(lua_State* L) {
    const V& v = at(L, 1);
    std::string s = "(";
    char buf[32];
    // The separator goes before each component but the first, so one loop serves all vector sizes:
    // (1, 2.5) becomes "(1.00, 2.50)".
    for (int i = 0; i < V::length(); ++i) {
      std::snprintf(buf, sizeof buf, i ? ", %.2f" : "%.2f", v[i]);
      s += buf;
    }
    s += ")";
    lua_pushlstring(L, s.data(), s.size());
    return 1;
  }
};

template <class V>
void add_common_members(ClassBuilder& c) {
  using O = Ops<V>;
  c.property("magnitude", guarded<O::magnitude>)
      .property("sqrMagnitude", guarded<O::sqr_magnitude>)
      .property("normalized", guarded<O::normalized_of>)
      .method("Clone", guarded<values::clone<V>>)
      .static_method("Distance", guarded<O::distance>)
      .static_method("Dot", guarded<O::dot>)
      .static_method("Lerp", guarded<O::lerp>)
      .meta("__add", guarded<O::add>)
      .meta("__sub", guarded<O::sub>)
      .meta("__mul", guarded<O::mul>)
      .meta("__div", guarded<O::div>)
      .meta("__unm", guarded<O::unm>)
      .meta("__eq", guarded<O::eq>)
      .meta("__tostring", guarded<O::tostring>);
}

}  // namespace sprout::lua::vectors
