// The piece every value-type binding shares (Vector2, Vector3, Quaternion, Color, Rect): the
// value behind an argument, results, and a float member as a property.
//
//   using namespace sprout::lua::values;
//   int w_length(lua_State* L) { return ret(L, glm::length(arg<glm::vec2>(L, 1))); }
//   b.cls<glm::vec2>("Vector2").property("x", member<&glm::vec2::x>.get, member<&glm::vec2::x>.set)
//       .method("Clone", lua::guarded<clone<glm::vec2>>);
#pragma once

#include <type_traits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <lua.hpp>

#include "lua/binding/class_builder.h"
#include "lua/binding/lua_box.h"

namespace sprout::lua::values {

// The value of argument idx (a handle of exactly T), in place.
template <class T>
T& arg(lua_State* L, int idx) {
  return *check_object<T>(L, idx);
}

// Pushes a result, a number or a value of a bound value type, and returns 1.
template <class T>
int ret(lua_State* L, const T& v) {
  if constexpr (std::is_arithmetic_v<T>) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else {
    push_value(L, v);
  }
  return 1;
}

// Argument idx as a float.
inline float num(lua_State* L, int idx) { return static_cast<float>(check_number(L, idx)); }

// Argument idx as a point: a Vector3, or a Vector2 with z 0 (scripts pass either where the
// engine takes a screen or world point).
inline glm::vec3 point3(lua_State* L, int idx) {
  if (Box* b = to_box(L, idx); b && b->cls == &class_info<glm::vec2>()) return glm::vec3(arg<glm::vec2>(L, idx), 0.0f);
  return arg<glm::vec3>(L, idx);
}

// self:Clone()
template <class T>
int clone(lua_State* L) {
  return ret(L, arg<T>(L, 1));
}

template <class T, class M>
T owner_of(M T::*);

// A float member of a value type: its getter and setter.
template <auto M>
struct FloatMember {
  using T = decltype(owner_of(M));
  static int get_fn(lua_State* L) { return ret(L, arg<T>(L, 1).*M); }
  static int set_fn(lua_State* L) {
    arg<T>(L, 1).*M = num(L, 2);
    return 0;
  }
  static constexpr Guarded get{&guarded_call<get_fn>};
  static constexpr Guarded set{&guarded_call<set_fn>};
};
template <auto M>
inline constexpr FloatMember<M> member{};

}  // namespace sprout::lua::values
