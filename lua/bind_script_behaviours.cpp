// LuaBehaviour and LuaComponent for scripts. Add(go, luaPath[, useRequireLua]) adds
// a behaviour that wakes with its path already set (AddComponent would wake it with none).
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/lua_behaviour.h"
#include "lua/lua_component.h"

using sprout::LuaBehaviour;
using sprout::LuaComponent;
namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

template <class T>
T* self(lua_State* L) {
  return lua::check_object<T>(L, 1);
}

template <class T>
int w_add(lua_State* L) {
  engine::GameObject* go = lua::check_object<engine::GameObject>(L, 1);
  std::string path(lua::check_string(L, 2));
  bool require = lua::opt_bool(L, 3, true);
  lua::push_object(L, go->add_component<T>(std::move(path), require));
  return 1;
}

template <class T>
int w_call(lua_State* L) {
  T* c = self<T>(L);
  c->CallLuaFun(lua::check_string(L, 2));
  return 0;
}

template <class T>
int w_cs_call(lua_State* L) {
  T* c = self<T>(L);
  c->CSCallLuaFun(lua::check_string(L, 2));
  return 0;
}

template <class T>
int w_script_name(lua_State* L) {
  lua::push(L, self<T>(L)->script_name());
  return 1;
}

int w_lua_table(lua_State* L) {
  self<LuaComponent>(L)->luaTable().push(L);
  return 1;
}

// LuaComponent.Get(go, classTable) -> instance or nil
int w_get(lua_State* L) {
  engine::GameObject* go = lua::check_object<engine::GameObject>(L, 1);
  lua::check_table(L, 2);
  lua::LuaRef cls = lua::LuaRef::from_stack(L, 2);
  LuaComponent::Get(go, cls).push(L);
  return 1;
}

template <class T>
void bind_common(lua::ClassBuilder& c) {
  // The record as a shared AssetsRef handle (the one the script's Awake gets), rather than the
  // copy a generated record property would give.
  c.property("assetsRef", lua::field_get<&T::assetsRef>, lua::field_set<&T::assetsRef>)
      .property("scriptName", w_script_name<T>)
      .method("CallLuaFun", w_call<T>)
      .method("CSCallLuaFun", w_cs_call<T>)
      .static_method("Add", w_add<T>);
}

}  // namespace

SPROUT_LUA_BINDER(LuaBehaviour) {
  auto c = b.extend<LuaBehaviour>();
  bind_common<LuaBehaviour>(c);
}

SPROUT_LUA_BINDER(LuaComponent) {
  auto c = b.extend<LuaComponent>();
  bind_common<LuaComponent>(c);
  c.property("luaTable", w_lua_table).static_method("Get", w_get);
}
