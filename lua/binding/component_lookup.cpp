// Component lookups for GetComponent and friends, in component order as the engine keeps it.
#include "lua/binding/component_lookup.h"

#include "engine/registry/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_message.h"

namespace sprout::lua {

// Succeeds through the class chain, so asking for a base class finds components of derived
// classes, or by exact type name. The name test also runs after a failed class test, and it is the
// only test when no bound class has that name.
bool ComponentType::matches(const engine::Component* c) const {
  if (cls) {
    const ClassInfo& dc = dynamic_class(c, class_info<engine::Component>());
    if (dc.is_a(cls)) return true;
  }
  return name == c->type_name();
}

// A string that names no bound class is still accepted: `cls` stays null and matching goes by name
// alone. A class table fills in both fields.
ComponentType check_component_type(lua_State* L, int idx) {
  ComponentType t;
  if (lua_type(L, idx) == LUA_TSTRING) {
    t.name = std::string(check_string(L, idx));
    t.cls = find_class_by_name(t.name);
    return t;
  }
  if (const ClassInfo* c = class_of_table(L, idx)) {
    t.cls = c;
    t.name = c->name;
    return t;
  }
  arg_error(L, idx, "component class or type name");
}

static engine::Component* find_on(const engine::GameObject& go, const ComponentType& t) {
  for (engine::Component* c : go.get_components<engine::Component>()) {
    if (t.matches(c)) return c;
  }
  return nullptr;
}

// Depth first, the object before its children: if A has children B and C, and B has child D, the
// order is A, B, D, C, and the first match ends the search.
static engine::Component* find_below(const engine::GameObject& go, const ComponentType& t, bool include_inactive) {
  // Returns before the children are visited, so an inactive object hides its whole subtree.
  if (!include_inactive && !go.active_in_hierarchy()) return nullptr;
  if (engine::Component* c = find_on(go, t)) return c;
  for (engine::Transform* child : go.transform().children()) {
    if (engine::Component* c = find_below(child->game_object(), t, include_inactive)) return c;
  }
  return nullptr;
}

int get_component(lua_State* L, engine::GameObject& go) {
  push_ref(L, find_on(go, check_component_type(L, 2)), class_info<engine::Component>());
  return 1;
}

int get_components(lua_State* L, engine::GameObject& go) {
  ComponentType t = check_component_type(L, 2);
  lua_newtable(L);
  // Lua arrays start at 1, and the index advances only on a match, so the result has no holes and
  // is an empty table when nothing matches.
  int i = 1;
  for (engine::Component* c : go.get_components<engine::Component>()) {
    if (!t.matches(c)) continue;
    push_ref(L, c, class_info<engine::Component>());
    lua_rawseti(L, -2, i++);
  }
  return 1;
}

int get_component_in_children(lua_State* L, engine::GameObject& go) {
  ComponentType t = check_component_type(L, 2);
  bool include_inactive = opt_bool(L, 3, false);
  push_ref(L, find_below(go, t, include_inactive), class_info<engine::Component>());
  return 1;
}

// The search starts at the object itself and climbs, so the nearest match wins. Activity is not
// checked on the way up.
int get_component_in_parent(lua_State* L, engine::GameObject& go) {
  ComponentType t = check_component_type(L, 2);
  engine::Component* found = nullptr;
  for (const engine::Transform* tr = &go.transform(); tr && !found; tr = tr->parent()) {
    found = find_on(tr->game_object(), t);
  }
  push_ref(L, found, class_info<engine::Component>());
  return 1;
}

// A registered type is made by the registry's factory; a class bound with a factory of its own
// by that.
int add_component(lua_State* L, engine::GameObject& go) {
  ComponentType t = check_component_type(L, 2);
  // A class's own factory takes precedence, and the registry is then not consulted.
  if (t.cls && t.cls->add_component) {
    push_ref(L, t.cls->add_component(go), *t.cls);
    return 1;
  }
  const engine::ComponentType* registered = engine::ComponentRegistry::find(t.name);
  // The registered C++ type must be exactly the bound class's type, because the new handle is
  // typed as that class below. A name without a bound class is refused here, although lookups
  // accept it.
  if (!t.cls || !registered || !registered->factory || !registered->type || *registered->type != *t.cls->type) {
    raise(t.name + " cannot be added from scripts");
  }
  engine::Component* c = engine::ComponentRegistry::add_component(go, t.name);
  if (!c) raise(t.name + " cannot be added from scripts");
  push_ref(L, c, *t.cls);
  return 1;
}

int send_message(lua_State* L, engine::GameObject& go) {
  std::string name(check_string(L, 2));
  // Both arguments are checked before sending, so a bad one raises before the message goes out.
  engine::MessageValue v = check_message_value(L, 3);
  lua_pushboolean(L, go.send_message(name, v) ? 1 : 0);
  return 1;
}

int broadcast_message(lua_State* L, engine::GameObject& go) {
  std::string name(check_string(L, 2));
  engine::MessageValue v = check_message_value(L, 3);
  lua_pushboolean(L, go.broadcast_message(name, v) ? 1 : 0);
  return 1;
}

}  // namespace sprout::lua
