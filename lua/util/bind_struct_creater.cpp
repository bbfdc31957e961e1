// StructCreater and the plane values it makes, for scripts:
//   local p = StructCreater.Plane(a, b, c)      -- or (normal, point), or (normal, distance)
//   p.normal, p.distance, p:GetDistanceToPoint(v), p:GetSide(v)
#include <glm/vec3.hpp>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/util/plane.h"
#include "lua/util/struct_creater.h"

namespace lua = sprout::lua;
using sprout::Plane;
using sprout::StructCreater;

namespace {

// Returns a copy, so later changes to the script's vector do not reach a plane built from it.
glm::vec3 vec3(lua_State* L, int idx) { return *lua::check_object<glm::vec3>(L, idx); }
// A reference rather than a copy, so that the setters below write into the plane the script holds.
Plane& self(lua_State* L) { return *lua::check_object<Plane>(L, 1); }

int push(lua_State* L, const Plane& p) {
  lua::push_value(L, p);
  return 1;
}

int w_three_points(lua_State* L) { return push(L, StructCreater::Plane(vec3(L, 1), vec3(L, 2), vec3(L, 3))); }
int w_normal_point(lua_State* L) { return push(L, StructCreater::Plane(vec3(L, 1), vec3(L, 2))); }
int w_normal_distance(lua_State* L) { return push(L, StructCreater::Plane(vec3(L, 1), lua::check_float(L, 2))); }

// The normal goes out as a value: changing a component of it in the script leaves the plane as it
// was. Assigning to p.normal is what writes back.
int w_normal(lua_State* L) {
  lua::push_value(L, self(L).normal);
  return 1;
}
int w_set_normal(lua_State* L) {
  Plane& p = self(L);
  // Stored as given, without normalizing, and distance is left alone. With normal (0, 2, 0),
  // distance 0 and point (0, 3, 0), GetDistanceToPoint returns 6, not 3.
  p.normal = vec3(L, 2);
  return 0;
}
int w_distance(lua_State* L) {
  lua_pushnumber(L, self(L).distance);
  return 1;
}
int w_set_distance(lua_State* L) {
  Plane& p = self(L);
  p.distance = lua::check_float(L, 2);
  return 0;
}
int w_distance_to_point(lua_State* L) {
  const Plane& p = self(L);
  lua_pushnumber(L, p.GetDistanceToPoint(vec3(L, 2)));
  return 1;
}
// A point exactly on the plane counts as not on the side: with normal (0, 1, 0) and distance -2,
// the point (0, 3, 0) gives 1 and true, while (0, 2, 0) gives 0 and false.
int w_side(lua_State* L) {
  const Plane& p = self(L);
  lua_pushboolean(L, p.GetSide(vec3(L, 2)) ? 1 : 0);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(StructCreater) {
  b.cls<Plane>("Plane")
      .property("normal", w_normal, w_set_normal)
      .property("distance", w_distance, w_set_distance)
      .method("GetDistanceToPoint", w_distance_to_point)
      .method("GetSide", w_side);
  // The two-argument forms differ only in the type of the second argument, so the signature
  // strings must match what each function reads.
  b.cls<StructCreater>("StructCreater")
      .static_overloads("Plane", {{"Vector3 Vector3 Vector3", w_three_points},
                                  {"Vector3 Vector3", w_normal_point},
                                  {"Vector3 number", w_normal_distance}});
}
