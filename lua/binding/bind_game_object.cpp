// GameObject for scripts.
#include <string>

#include "engine/core/game_object.h"
#include "lua/binding/component_lookup.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Lets scripts create, find, switch on and off, label and search game objects. Static calls and
// the constructor read their arguments from index 1, while instance functions resolve the object
// there through self and read from index 2. Objects go back to Lua as references through the local
// push, and component lookups and messages are handed to the helpers that the Component binding
// also uses.
engine::GameObject& self(lua_State* L) { return *lua::check_object<engine::GameObject>(L, 1); }

// push_ref receives the shared base class Object, which lets this one function return both game
// objects and transforms.
int push(lua_State* L, engine::Object* o) {
  lua::push_ref(L, o, lua::class_info<engine::Object>());
  return 1;
}

// GameObject.New([name]) or GameObject(name).
int w_new(lua_State* L) {
  // The name is copied out of Lua's memory and then moved into create, which avoids a second copy.
  // Without an argument the object is called "New Game Object".
  std::string name(lua::opt_string(L, 1, "New Game Object"));
  return push(L, engine::GameObject::create(std::move(name)));
}

// Called on the class and not on an object, so the name is argument 1.
int w_find(lua_State* L) { return push(L, engine::GameObject::find(lua::check_string(L, 1))); }

int w_transform(lua_State* L) { return push(L, &self(L).transform()); }
// An object answers with itself, so a script can write x.gameObject without knowing whether x is a
// component or already a game object.
int w_game_object(lua_State* L) { return push(L, &self(L)); }
int w_active_self(lua_State* L) {
  lua_pushboolean(L, self(L).active_self());
  return 1;
}
int w_active_in_hierarchy(lua_State* L) {
  lua_pushboolean(L, self(L).active_in_hierarchy());
  return 1;
}
// The way for scripts to change the active state, as activeSelf and activeInHierarchy have getters
// only. The flag is checked before the engine is called, so a bad argument leaves the object
// unchanged.
int w_set_active(lua_State* L) {
  engine::GameObject& go = self(L);
  go.set_active(lua::check_bool(L, 2));
  return 0;
}
int w_get_layer(lua_State* L) {
  lua_pushinteger(L, self(L).layer());
  return 1;
}
int w_set_layer(lua_State* L) {
  engine::GameObject& go = self(L);
  go.set_layer(lua::check_int(L, 2));
  return 0;
}
int w_get_tag(lua_State* L) {
  lua::push(L, self(L).tag());
  return 1;
}
// set_tag receives its own std::string, so the stored tag does not depend on Lua keeping the
// script's string alive.
int w_set_tag(lua_State* L) {
  engine::GameObject& go = self(L);
  go.set_tag(std::string(lua::check_string(L, 2)));
  return 0;
}
// Compares inside C++, so the object's tag need not be pushed to Lua first. The match is exact,
// including letter case: "Player" and "player" differ.
int w_compare_tag(lua_State* L) {
  engine::GameObject& go = self(L);
  lua_pushboolean(L, go.tag() == lua::check_string(L, 2));
  return 1;
}

// The helpers take the object itself, where the Component binding passes its owner. They find the
// script's arguments on the same stack and return how many results they pushed, which goes
// straight back to Lua.
int w_get_component(lua_State* L) { return lua::get_component(L, self(L)); }
int w_get_components(lua_State* L) { return lua::get_components(L, self(L)); }
int w_get_in_children(lua_State* L) { return lua::get_component_in_children(L, self(L)); }
int w_get_in_parent(lua_State* L) { return lua::get_component_in_parent(L, self(L)); }
// Bound for game objects only; components offer the lookups but not this.
int w_add_component(lua_State* L) { return lua::add_component(L, self(L)); }
int w_send_message(lua_State* L) { return lua::send_message(L, self(L)); }
int w_broadcast_message(lua_State* L) { return lua::broadcast_message(L, self(L)); }

}  // namespace

SPROUT_LUA_BINDER(GameObject) {
  // Object is the base class, as it is for Component. layer and tag take assignments, while the
  // other properties are read-only.
  b.cls<engine::GameObject, engine::Object>("GameObject")
      .constructor(w_new)
      .static_method("Find", lua::guarded<w_find>)
      .property("transform", lua::guarded<w_transform>)
      .property("gameObject", lua::guarded<w_game_object>)
      .property("activeSelf", lua::guarded<w_active_self>)
      .property("activeInHierarchy", lua::guarded<w_active_in_hierarchy>)
      .property("layer", lua::guarded<w_get_layer>, lua::guarded<w_set_layer>)
      .property("tag", lua::guarded<w_get_tag>, lua::guarded<w_set_tag>)
      .method("SetActive", lua::guarded<w_set_active>)
      .method("CompareTag", lua::guarded<w_compare_tag>)
      .method("GetComponent", lua::guarded<w_get_component>)
      .method("GetComponents", lua::guarded<w_get_components>)
      .method("GetComponentInChildren", lua::guarded<w_get_in_children>)
      .method("GetComponentInParent", lua::guarded<w_get_in_parent>)
      .method("AddComponent", lua::guarded<w_add_component>)
      .method("SendMessage", lua::guarded<w_send_message>)
      .method("BroadcastMessage", lua::guarded<w_broadcast_message>);
}
