// Transform for scripts. Child indices are 0-based, as the engine counts siblings.
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Turns script access to a transform into calls on engine::Transform. Each wrapper takes the
// receiver from stack slot 1 and further arguments from slot 2 on, calls the engine, and returns
// the number of results it left on the Lua stack. Getters hand the engine's result to one of the
// push overloads, so its C++ type decides how it crosses to Lua; setters return 0. The binder at
// the end registers the wrappers under their script names.
engine::Transform& self(lua_State* L) { return *lua::check_object<engine::Transform>(L, 1); }
// Returns by value, so the engine is handed a copy and not the vector held by the script.
glm::vec3 vec3(lua_State* L, int idx) { return *lua::check_object<glm::vec3>(L, idx); }
glm::quat quat(lua_State* L, int idx) { return *lua::check_object<glm::quat>(L, idx); }

int push(lua_State* L, glm::vec3 v) {
  lua::push_value(L, v);
  return 1;
}
int push(lua_State* L, glm::quat q) {
  lua::push_value(L, q);
  return 1;
}
// Parent, root, child and find results reach this overload by pointer conversion, so the class
// passed along is Object's and not Transform's.
int push(lua_State* L, engine::Object* o) {
  lua::push_ref(L, o, lua::class_info<engine::Object>());
  return 1;
}

int w_position(lua_State* L) { return push(L, self(L).position()); }
int w_set_position(lua_State* L) { self(L).set_position(vec3(L, 2)); return 0; }
int w_local_position(lua_State* L) { return push(L, self(L).local_position()); }
int w_set_local_position(lua_State* L) { self(L).set_local_position(vec3(L, 2)); return 0; }
int w_rotation(lua_State* L) { return push(L, self(L).rotation()); }
int w_set_rotation(lua_State* L) { self(L).set_rotation(quat(L, 2)); return 0; }
int w_local_rotation(lua_State* L) { return push(L, self(L).local_rotation()); }
int w_set_local_rotation(lua_State* L) { self(L).set_local_rotation(quat(L, 2)); return 0; }
int w_euler(lua_State* L) { return push(L, self(L).euler_angles()); }
int w_set_euler(lua_State* L) { self(L).set_euler_angles(vec3(L, 2)); return 0; }
int w_local_euler(lua_State* L) { return push(L, self(L).local_euler_angles()); }
int w_set_local_euler(lua_State* L) { self(L).set_local_euler_angles(vec3(L, 2)); return 0; }
int w_local_scale(lua_State* L) { return push(L, self(L).local_scale()); }
int w_set_local_scale(lua_State* L) { self(L).set_local_scale(vec3(L, 2)); return 0; }
int w_lossy_scale(lua_State* L) { return push(L, self(L).lossy_scale()); }
int w_right(lua_State* L) { return push(L, self(L).right()); }
int w_up(lua_State* L) { return push(L, self(L).up()); }
int w_forward(lua_State* L) { return push(L, self(L).forward()); }

int w_parent(lua_State* L) { return push(L, self(L).parent()); }
// Runs for an assignment to the parent property, which carries a single value. The second argument
// of set_parent is therefore fixed at true, the same as the default of SetParent.
int w_set_parent_prop(lua_State* L) {
  engine::Transform& t = self(L);
  t.set_parent(lua::opt_object<engine::Transform>(L, 2), true);
  return 0;
}
// SetParent(parent[, worldPositionStays = true])
int w_set_parent(lua_State* L) {
  engine::Transform& t = self(L);
  engine::Transform* parent = lua::opt_object<engine::Transform>(L, 2);
  // SetParent(p) passes true here and SetParent(p, false) passes false.
  t.set_parent(parent, lua::opt_bool(L, 3, true));
  return 0;
}
int w_root(lua_State* L) { return push(L, self(L).root()); }
int w_child_count(lua_State* L) {
  lua_pushinteger(L, self(L).child_count());
  return 1;
}
int w_get_child(lua_State* L) {
  engine::Transform& t = self(L);
  int i = lua::check_int(L, 2);
  // Checked before the engine is asked for the child. With three children 0 to 2 pass, while -1
  // and 3 raise; with no children every index raises.
  if (i < 0 || i >= t.child_count()) lua::raise("child index " + std::to_string(i) + " out of range");
  return push(L, t.child(i));
}
int w_find(lua_State* L) {
  engine::Transform& t = self(L);
  return push(L, t.find(lua::check_string(L, 2)));
}
int w_sibling_index(lua_State* L) {
  lua_pushinteger(L, self(L).sibling_index());
  return 1;
}
// The index is passed on as given; unlike w_get_child, no range is applied on this side.
int w_set_sibling_index(lua_State* L) {
  engine::Transform& t = self(L);
  t.set_sibling_index(lua::check_int(L, 2));
  return 0;
}
int w_last_sibling(lua_State* L) { self(L).set_as_last_sibling(); return 0; }
int w_first_sibling(lua_State* L) { self(L).set_as_first_sibling(); return 0; }
// The other transform is read with check_object, so it is a required argument, while the parent in
// w_set_parent is read as an optional one.
int w_is_child_of(lua_State* L) {
  engine::Transform& t = self(L);
  lua_pushboolean(L, t.is_child_of(lua::check_object<engine::Transform>(L, 2)));
  return 1;
}
int w_transform_point(lua_State* L) { return push(L, self(L).transform_point(vec3(L, 2))); }
int w_inverse_transform_point(lua_State* L) { return push(L, self(L).inverse_transform_point(vec3(L, 2))); }
// The offset is added to the local position, so it is measured along the parent's axes and this
// transform's own rotation plays no part. A local position of (1, 0, 0) moved by (0, 2, 0) becomes
// (1, 2, 0) however the transform is turned.
int w_translate(lua_State* L) {
  engine::Transform& t = self(L);
  t.set_local_position(t.local_position() + vec3(L, 2));
  return 0;
}

}  // namespace

// A property given one function has a getter only, as lossyScale, the three direction vectors,
// root and childCount do. Assigning to one of these finds no setter and ends in the read-only
// error of the instance closures in class_builder.cpp.
SPROUT_LUA_BINDER(Transform) {
  b.extend<engine::Transform>()
      .property("position", lua::guarded<w_position>, lua::guarded<w_set_position>)
      .property("localPosition", lua::guarded<w_local_position>, lua::guarded<w_set_local_position>)
      .property("rotation", lua::guarded<w_rotation>, lua::guarded<w_set_rotation>)
      .property("localRotation", lua::guarded<w_local_rotation>, lua::guarded<w_set_local_rotation>)
      .property("eulerAngles", lua::guarded<w_euler>, lua::guarded<w_set_euler>)
      .property("localEulerAngles", lua::guarded<w_local_euler>, lua::guarded<w_set_local_euler>)
      .property("localScale", lua::guarded<w_local_scale>, lua::guarded<w_set_local_scale>)
      .property("lossyScale", lua::guarded<w_lossy_scale>)
      .property("right", lua::guarded<w_right>)
      .property("up", lua::guarded<w_up>)
      .property("forward", lua::guarded<w_forward>)
      .property("parent", lua::guarded<w_parent>, lua::guarded<w_set_parent_prop>)
      .property("root", lua::guarded<w_root>)
      .property("childCount", lua::guarded<w_child_count>)
      .method("SetParent", lua::guarded<w_set_parent>)
      .method("GetChild", lua::guarded<w_get_child>)
      .method("Find", lua::guarded<w_find>)
      .method("GetSiblingIndex", lua::guarded<w_sibling_index>)
      .method("SetSiblingIndex", lua::guarded<w_set_sibling_index>)
      .method("SetAsLastSibling", lua::guarded<w_last_sibling>)
      .method("SetAsFirstSibling", lua::guarded<w_first_sibling>)
      .method("IsChildOf", lua::guarded<w_is_child_of>)
      .method("TransformPoint", lua::guarded<w_transform_point>)
      .method("InverseTransformPoint", lua::guarded<w_inverse_transform_point>)
      .method("Translate", lua::guarded<w_translate>);
}
