// The 2D physics for scripts: the Collider2D and Joint2D bases of the registered colliders and
// joints (their fields come from the registry), Rigidbody2D's methods, the records handed to
// event handlers (Collision2D, ContactPoint2D, RaycastHit2D) and Physics2D's queries:
//   Physics2D.OverlapPoint(point [, layerMask [, minDepth [, maxDepth]]]) -> collider or nil
//   Physics2D.OverlapPointAll / OverlapCircle(All)(point, radius, ...) / OverlapBox(All)(point,
//   size, angle, ...) -> a 1-based array in hit order (nearest z first)
//   Physics2D.Raycast(origin, direction [, distance [, layerMask [, minDepth [, maxDepth]]]])
//   -> RaycastHit2D (its collider nil when nothing was hit); RaycastAll -> array, nearest first
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/physics/rigidbody_2d.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using engine::Collider2D;
using engine::Collision2D;
using engine::ContactPoint2D;
using engine::Physics2D;
using engine::RaycastHit2D;

namespace {

// An empty tag that gives the binder a C++ type to register the static Physics2D table under; it
// has no state.
struct Physics2DClass {};

// The default for an argument left out: no limit on depth in either direction, and no limit on a
// ray's length.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads three optional arguments in a row: the layer mask at idx, then the lowest and the highest
// depth. The caller must pass the index just after its own arguments. OverlapCircle uses 1 and 2
// for point and radius and passes 3, so the mask is argument 3 and the depths are 4 and 5.
engine::QueryFilter2D filter_at(lua_State* L, int idx) {
  engine::QueryFilter2D f;
  // -1 has all bits set, so a query without a mask leaves no layer out.
  f.layer_mask = lua::opt_int(L, idx, -1);
  f.min_depth = lua::opt_float(L, idx + 1, -kInf);
  f.max_depth = lua::opt_float(L, idx + 2, kInf);
  return f;
}

glm::vec2 vec2_at(lua_State* L, int idx) { return lua::check_arg<glm::vec2>(L, idx); }

// The single-result queries run the full "All" query and keep the front hit, so they depend on its
// ordering and cost as much as the array form. The empty check must come first, since front() on
// an empty vector is undefined.
int push_first(lua_State* L, const std::vector<Collider2D*>& hits) {
  lua::push(L, hits.empty() ? nullptr : hits.front());
  return 1;
}
// An empty result needs no special case here: the vector is pushed as it is, where push_first
// would push a null pointer.
int push_all(lua_State* L, const std::vector<Collider2D*>& hits) {
  lua::push(L, hits);
  return 1;
}

int w_overlap_point(lua_State* L) { return push_first(L, Physics2D::OverlapPointAll(vec2_at(L, 1), filter_at(L, 2))); }
int w_overlap_point_all(lua_State* L) { return push_all(L, Physics2D::OverlapPointAll(vec2_at(L, 1), filter_at(L, 2))); }
int w_overlap_circle(lua_State* L) {
  return push_first(L, Physics2D::OverlapCircleAll(vec2_at(L, 1), lua::check_float(L, 2), filter_at(L, 3)));
}
int w_overlap_circle_all(lua_State* L) {
  return push_all(L, Physics2D::OverlapCircleAll(vec2_at(L, 1), lua::check_float(L, 2), filter_at(L, 3)));
}
int w_overlap_box(lua_State* L) {
  // Size and angle fill arguments 2 and 3, so the filter starts at 4. Each argument is read by its
  // fixed index and nothing is popped, so the order in which C++ evaluates these calls does not
  // affect the values.
  return push_first(L, Physics2D::OverlapBoxAll(vec2_at(L, 1), vec2_at(L, 2), lua::check_float(L, 3), filter_at(L, 4)));
}
int w_overlap_box_all(lua_State* L) {
  return push_all(L, Physics2D::OverlapBoxAll(vec2_at(L, 1), vec2_at(L, 2), lua::check_float(L, 3), filter_at(L, 4)));
}
int w_raycast(lua_State* L) {
  // The distance comes before the mask, so a mask given as the third argument would be taken as a
  // length. To filter by layer without limiting the ray, a script passes math.huge third. This
  // calls Raycast directly and not the front of RaycastAll, because a miss must still give a
  // RaycastHit2D.
  lua::push(L, Physics2D::Raycast(vec2_at(L, 1), vec2_at(L, 2), lua::opt_float(L, 3, kInf), filter_at(L, 4)));
  return 1;
}
int w_raycast_all(lua_State* L) {
  lua::push(L, Physics2D::RaycastAll(vec2_at(L, 1), vec2_at(L, 2), lua::opt_float(L, 3, kInf), filter_at(L, 4)));
  return 1;
}
int w_gravity(lua_State* L) {
  // Read from the current world on each access, so a script sees changes made from the engine side
  // too.
  lua::push(L, engine::Physics2DWorld::current().settings().gravity);
  return 1;
}
int w_set_gravity(lua_State* L) {
  // The value is at index 1 because a static property has no object in front of it.
  glm::vec2 g = vec2_at(L, 1);
  // If either component is NaN or infinite the assignment is ignored without an error and the old
  // gravity stays. Assigning (0, -math.huge) therefore changes nothing.
  if (std::isfinite(g.x) && std::isfinite(g.y)) engine::Physics2DWorld::current().set_gravity(g);
  return 0;
}

int w_overlap_collider_point(lua_State* L) {
  // Tests this one collider only, so it takes no layer or depth filter. As a method it has the
  // collider at index 1 and the point at 2, unlike the static query of the same script name.
  lua::push(L, lua::check_object<Collider2D>(L, 1)->overlap_point(vec2_at(L, 2)));
  return 1;
}
int w_add_force(lua_State* L) {
  // Only the force vector is read; further arguments from the script are ignored.
  lua::check_object<engine::Rigidbody2D>(L, 1)->AddForce(vec2_at(L, 2));
  return 0;
}

int w_collision_game_object(lua_State* L) {
  lua::push(L, lua::check_object<Collision2D>(L, 1)->gameObject());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Physics2D) {
  // Component is named as the base here and for Joint2D, so these handles also count as
  // components.
  b.cls<Collider2D, engine::Component>("Collider2D")
      .property("attachedRigidbody", lua::thunk<&Collider2D::attachedRigidbody>)
      .method("OverlapPoint", w_overlap_collider_point);
  b.cls<engine::Joint2D, engine::Component>("Joint2D")
      .property("connectedBody", lua::thunk<&engine::Joint2D::connectedBody>, lua::thunk<&engine::Joint2D::set_connectedBody>);
  // Adds to Rigidbody2D's class instead of declaring it a second time; mass is given a getter
  // only.
  b.extend<engine::Rigidbody2D>()
      .property("mass", lua::thunk<&engine::Rigidbody2D::mass>)
      .method("AddForce", w_add_force);
  // The record types from here to RaycastHit2D are registered with getters alone, so a script can
  // read a contact, collision or hit but not assign to its properties.
  b.cls<ContactPoint2D>("ContactPoint2D")
      .property("point", lua::field_get<&ContactPoint2D::point>)
      .property("normal", lua::field_get<&ContactPoint2D::normal>)
      .property("separation", lua::field_get<&ContactPoint2D::separation>);
  b.cls<Collision2D>("Collision2D")
      .property("collider", lua::field_get<&Collision2D::collider>)
      .property("otherCollider", lua::field_get<&Collision2D::otherCollider>)
      .property("rigidbody", lua::field_get<&Collision2D::rigidbody>)
      .property("otherRigidbody", lua::field_get<&Collision2D::otherRigidbody>)
      .property("relativeVelocity", lua::field_get<&Collision2D::relativeVelocity>)
      .property("contacts", lua::field_get<&Collision2D::contacts>)
      .property("contactCount", lua::thunk<&Collision2D::contactCount>)
      .property("gameObject", w_collision_game_object);
  // A script should test collider before using the other properties, since a miss also arrives as
  // one of these records.
  b.cls<RaycastHit2D>("RaycastHit2D")
      .property("collider", lua::field_get<&RaycastHit2D::collider>)
      .property("point", lua::field_get<&RaycastHit2D::point>)
      .property("normal", lua::field_get<&RaycastHit2D::normal>)
      .property("distance", lua::field_get<&RaycastHit2D::distance>)
      .property("fraction", lua::field_get<&RaycastHit2D::fraction>);
  // AllLayers equals the default mask in filter_at, which lets a script reach the depth arguments
  // without narrowing the layers: OverlapPoint(p, Physics2D.AllLayers, 0, 10) searches all layers
  // at depths from 0 to 10.
  b.cls<Physics2DClass>("Physics2D")
      .static_method("OverlapPoint", w_overlap_point)
      .static_method("OverlapPointAll", w_overlap_point_all)
      .static_method("OverlapCircle", w_overlap_circle)
      .static_method("OverlapCircleAll", w_overlap_circle_all)
      .static_method("OverlapBox", w_overlap_box)
      .static_method("OverlapBoxAll", w_overlap_box_all)
      .static_method("Raycast", w_raycast)
      .static_method("RaycastAll", w_raycast_all)
      .static_property("gravity", w_gravity, w_set_gravity)
      .constant("AllLayers", -1.0);
}
