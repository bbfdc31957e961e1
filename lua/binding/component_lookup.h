// Finding components by the type a script names: a class table (GameObject:GetComponent(Painter))
// or a type name (GetComponent("Painter")). Shared by the GameObject and Component bindings.
#pragma once

#include <string>

#include <lua.hpp>

namespace sprout::engine {
class Component;
class GameObject;
}  // namespace sprout::engine

namespace sprout::lua {

struct ClassInfo;

struct ComponentType {
  const ClassInfo* cls = nullptr;  // null when named by an unbound type name
  std::string name;
  bool matches(const engine::Component* c) const;
};

// The type at idx (class table or string), or LuaArgError.
ComponentType check_component_type(lua_State* L, int idx);

// The handlers the two bindings share; the object comes from `go`, the type from argument 2.
int get_component(lua_State* L, engine::GameObject& go);
int get_components(lua_State* L, engine::GameObject& go);
int get_component_in_children(lua_State* L, engine::GameObject& go);
int get_component_in_parent(lua_State* L, engine::GameObject& go);
int add_component(lua_State* L, engine::GameObject& go);
int send_message(lua_State* L, engine::GameObject& go);
int broadcast_message(lua_State* L, engine::GameObject& go);

}  // namespace sprout::lua
