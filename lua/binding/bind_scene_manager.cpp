// SceneManager and Scene for scripts: loading by name or build index, the active scene and the
// sceneLoaded event (handlers get the scene and the LoadSceneMode). Scenes reach scripts as
// copies of their record.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_event.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

// Lets scripts load scenes, look them up and listen for loads. The static functions ask the
// current engine's scene manager afresh on every call and keep no pointer to it, while the Scene
// getters read fields of the record held by the script's own object. This empty struct holds no
// state: it is the type under which the binder registers the SceneManager table.
struct SceneManagerClass {};

// The script values are cast from the engine's enumerators, so the number a script passes can be
// cast straight back in the load functions.
const lua::EnumInfo kLoadSceneMode{"LoadSceneMode",
                                   {{"Single", static_cast<double>(engine::LoadSceneMode::Single)},
                                    {"Additive", static_cast<double>(engine::LoadSceneMode::Additive)}}};

engine::SceneManager& scenes() { return engine::Engine::current().scenes(); }

// A null scene becomes nil and still counts as one result, so a failed lookup gives scripts a
// value they can test.
int push_scene(lua_State* L, const engine::Scene* s) {
  if (s) {
    lua::push(L, *s);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// The engine logs a name or index that is not in the build list and loads nothing.
int w_load_by_name(lua_State* L) {
  std::string name(lua::check_string(L, 1));
  // An omitted mode falls back to the plain number 0, not to a named enumerator, so the default
  // follows whichever mode has the value 0. Keep this in step with w_load_by_index.
  auto mode = static_cast<engine::LoadSceneMode>(lua::opt_enum(L, 2, kLoadSceneMode, 0));
  scenes().load_scene(name, mode);
  return 0;
}

int w_load_by_index(lua_State* L) {
  int index = lua::check_int(L, 1);
  auto mode = static_cast<engine::LoadSceneMode>(lua::opt_enum(L, 2, kLoadSceneMode, 0));
  scenes().load_scene(index, mode);
  return 0;
}

int w_active_scene(lua_State* L) { return push_scene(L, scenes().active_scene()); }
int w_by_name(lua_State* L) { return push_scene(L, scenes().get_scene_by_name(std::string(lua::check_string(L, 1)))); }
int w_by_index(lua_State* L) { return push_scene(L, scenes().get_scene_by_build_index(lua::check_int(L, 1))); }
int w_scene_count(lua_State* L) {
  lua_pushinteger(L, scenes().scene_count());
  return 1;
}
int w_build_count(lua_State* L) {
  lua_pushinteger(L, scenes().scene_count_in_build_settings());
  return 1;
}
int w_scene_loaded(lua_State* L) {
  lua::push_static_event(L, &scenes().scene_loaded, "sceneLoaded");
  return 1;
}
int w_set_scene_loaded(lua_State* L) {
  // Forces exactly one slot: extra arguments are dropped and a missing one becomes nil, so the
  // indices below hold.
  lua_settop(L, 1);
  lua::push_static_event(L, &scenes().scene_loaded, "sceneLoaded");
  // The handle was pushed above the value; moving it to slot 1 shifts the value to slot 2, the
  // index assign_event is given.
  lua_insert(L, 1);  // handle, value
  lua::assign_event(L, 2);
  return 0;
}

// The record is the copy made by push_scene, so a scene kept by a script goes on showing the name
// and isLoaded it had when it was fetched.
engine::Scene& scene(lua_State* L) { return *lua::check_object<engine::Scene>(L, 1); }
int w_scene_name(lua_State* L) {
  lua::push(L, scene(L).name);
  return 1;
}
int w_scene_index(lua_State* L) {
  lua_pushinteger(L, scene(L).build_index);
  return 1;
}
int w_scene_loaded_flag(lua_State* L) {
  lua_pushboolean(L, scene(L).is_loaded);
  return 1;
}
int w_scene_handle(lua_State* L) {
  lua_pushinteger(L, scene(L).handle);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(SceneManager) {
  b.enumeration(kLoadSceneMode);
  b.cls<engine::Scene>("Scene")
      .property("name", w_scene_name)
      .property("buildIndex", w_scene_index)
      .property("isLoaded", w_scene_loaded_flag)
      .property("handle", w_scene_handle);
  // The type of the first argument picks the overload. The mode is declared as any, which leaves
  // checking it to opt_enum in the chosen function.
  b.cls<SceneManagerClass>("SceneManager")
      .static_overloads("LoadScene", {{"string any?", w_load_by_name}, {"number any?", w_load_by_index}})
      .static_method("GetActiveScene", w_active_scene)
      .static_method("GetSceneByName", w_by_name)
      .static_method("GetSceneByBuildIndex", w_by_index)
      .static_property("sceneCount", w_scene_count)
      .static_property("sceneCountInBuildSettings", w_build_count)
      .static_property("sceneLoaded", w_scene_loaded, w_set_scene_loaded);
}
