// Component for scripts: the members every component shares.
#include <string>

#include "engine/core/game_object.h"
#include "lua/binding/component_lookup.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Gives every component type one common set of script members, most of which act on the game
// object that owns the component. Each function resolves argument 1 to a Component through self,
// then either reads the component's own state or steps over to game_object(). Lookups and messages
// are handed on to helpers shared with the GameObject binding, so both classes behave alike.
engine::Component& self(lua_State* L) { return *lua::check_object<engine::Component>(L, 1); }

// Takes the common base Object, so one helper serves both game objects and transforms. Text is
// pushed with lua::push, spelled out, because the plain name means this function here.
int push(lua_State* L, engine::Object* o) {
  lua::push_ref(L, o, lua::class_info<engine::Object>());
  return 1;
}

int w_game_object(lua_State* L) { return push(L, &self(L).game_object()); }
int w_transform(lua_State* L) { return push(L, &self(L).transform()); }
int w_get_enabled(lua_State* L) {
  lua_pushboolean(L, self(L).enabled());
  return 1;
}
int w_set_enabled(lua_State* L) {
  engine::Component& c = self(L);
  c.set_enabled(lua::check_bool(L, 2));
  return 0;
}
int w_active_and_enabled(lua_State* L) {
  lua_pushboolean(L, self(L).is_active_and_enabled());
  return 1;
}
// A component's name is its object's.
int w_get_name(lua_State* L) {
  lua::push(L, self(L).game_object().name());
  return 1;
}
// Renames the owning object, so its other components report the new name too. The text is copied
// into a std::string because Lua owns the original and may collect it later.
int w_set_name(lua_State* L) {
  engine::Component& c = self(L);
  c.game_object().set_name(std::string(lua::check_string(L, 2)));
  return 0;
}
// Only the getter is bound for components; a script changes the tag through gameObject.tag.
int w_get_tag(lua_State* L) {
  lua::push(L, self(L).game_object().tag());
  return 1;
}

// These six pass the owner to the shared helpers, which read the script's arguments from the stack
// and return the result count. component:GetComponent(X) therefore searches the same object as
// component.gameObject:GetComponent(X).
int w_get_component(lua_State* L) { return lua::get_component(L, self(L).game_object()); }
int w_get_components(lua_State* L) { return lua::get_components(L, self(L).game_object()); }
int w_get_in_children(lua_State* L) { return lua::get_component_in_children(L, self(L).game_object()); }
int w_get_in_parent(lua_State* L) { return lua::get_component_in_parent(L, self(L).game_object()); }
int w_send_message(lua_State* L) { return lua::send_message(L, self(L).game_object()); }
int w_broadcast_message(lua_State* L) { return lua::broadcast_message(L, self(L).game_object()); }
// Unlike the calls above, this acts on the component itself and not on its game object. Scripts
// know it as StopAllCoroutines.
int w_stop_all_tasks(lua_State* L) {
  self(L).stop_all_tasks();
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Component) {
  // Object is named as the base class. AddComponent is not among these members, so a script
  // holding a component goes through gameObject to add another.
  b.cls<engine::Component, engine::Object>("Component")
      .property("gameObject", lua::guarded<w_game_object>)
      .property("transform", lua::guarded<w_transform>)
      .property("enabled", lua::guarded<w_get_enabled>, lua::guarded<w_set_enabled>)
      .property("isActiveAndEnabled", lua::guarded<w_active_and_enabled>)
      .property("name", lua::guarded<w_get_name>, lua::guarded<w_set_name>)
      .property("tag", lua::guarded<w_get_tag>)
      .method("GetComponent", lua::guarded<w_get_component>)
      .method("GetComponents", lua::guarded<w_get_components>)
      .method("GetComponentInChildren", lua::guarded<w_get_in_children>)
      .method("GetComponentInParent", lua::guarded<w_get_in_parent>)
      .method("SendMessage", lua::guarded<w_send_message>)
      .method("BroadcastMessage", lua::guarded<w_broadcast_message>)
      .method("StopAllCoroutines", lua::guarded<w_stop_all_tasks>);
}
