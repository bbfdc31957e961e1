// Object: the base of every scene object and component handle. IsNull never raises, so scripts
// can test a handle they kept; every other member of a destroyed object raises
// "object has been destroyed".
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/registry/object_copy.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

engine::Object* self(lua_State* L) { return lua::check_object<engine::Object>(L, 1); }

int w_get_name(lua_State* L) {
  lua::push(L, self(L)->name());
  return 1;
}

int w_set_name(lua_State* L) {
  engine::Object* o = self(L);
  o->set_name(std::string(lua::check_string(L, 2)));
  return 0;
}

int w_instance_id(lua_State* L) {
  lua_pushinteger(L, self(L)->instance_id());
  return 1;
}

int w_is_null(lua_State* L) {
  lua_pushboolean(L, lua::is_nil_handle(L, 1) ? 1 : 0);
  return 1;
}

void destroy_now(engine::Object* o) {
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) {
    go->destroy();
  } else if (auto* c = dynamic_cast<engine::Component*>(o)) {
    c->destroy();
  }
}

engine::Task destroy_later(engine::Ref<engine::Object> ref, double seconds) {
  co_await engine::wait_seconds(seconds);
  if (engine::Object* o = ref.get()) destroy_now(o);
}

// Object.Destroy(obj[, t]): at the end of the frame, or t seconds of game time later.
int w_destroy(lua_State* L) {
  if (lua::is_nil_handle(L, 1)) return 0;
  engine::Object* o = lua::check_ref(L, 1, lua::class_info<engine::Object>());
  double t = lua::opt_number(L, 2, 0);
  if (t > 0) {
    engine::Engine::current().scheduler().start(nullptr, destroy_later(engine::Ref<engine::Object>(o), t));
  } else {
    destroy_now(o);
  }
  return 0;
}

int w_destroy_immediate(lua_State* L) {
  if (lua::is_nil_handle(L, 1)) return 0;
  engine::Object* o = lua::check_ref(L, 1, lua::class_info<engine::Object>());
  auto& world = engine::Engine::current().world();
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) {
    world.destroy_immediate(go);
  } else if (auto* c = dynamic_cast<engine::Component*>(o)) {
    world.destroy_immediate(c);
  }
  return 0;
}

int w_dont_destroy_on_load(lua_State* L) {
  engine::Object* o = lua::check_ref(L, 1, lua::class_info<engine::Object>());
  engine::GameObject* go = dynamic_cast<engine::GameObject*>(o);
  if (!go) {
    if (auto* c = dynamic_cast<engine::Component*>(o)) go = &c->game_object();
  }
  if (go) engine::Engine::current().scenes().dont_destroy_on_load(go);
  return 0;
}

// The placement from Instantiate's arguments after the original: none (at the original's world
// pose), (parent[, worldPositionStays]) or (position, rotation[, parent]).
engine::Placement placement_at(lua_State* L) {
  engine::Placement at;
  const lua::ClassInfo* second = lua::class_at(L, 2);
  if (lua::is_none_or_nil(L, 2)) {
    at.world_position_stays = true;
  } else if (second == &lua::class_info<glm::vec3>()) {
    at.position = *lua::check_object<glm::vec3>(L, 2);
    at.rotation = *lua::check_object<glm::quat>(L, 3);
    at.parent = lua::opt_object<engine::Transform>(L, 4);
  } else {
    at.parent = lua::check_object<engine::Transform>(L, 2);
    at.world_position_stays = lua::opt_bool(L, 3, false);
  }
  return at;
}

engine::GameObject* cloned(engine::GameObject* root) {
  if (root) root->set_name(root->name() + "(Clone)");
  return root;
}

// The component on `copy` in the place `c` has on its object: the same type, the same rank.
engine::Component* counterpart(const engine::Component& c, const engine::GameObject& copy) {
  int rank = 0;
  for (const auto& other : c.game_object().components()) {
    if (other.get() == &c) break;
    if (std::string_view(other->type_name()) == c.type_name()) ++rank;
  }
  for (const auto& other : copy.components()) {
    if (std::string_view(other->type_name()) == c.type_name() && rank-- == 0) return other.get();
  }
  return nullptr;
}

// Object.Instantiate(original, ...): a copy of a scene object (or of a component's object,
// giving the copy's component) or an instance of a prefab asset, named "<name>(Clone)".
int w_instantiate(lua_State* L) {
  engine::Placement at = placement_at(L);
  const lua::ClassInfo* cls = lua::class_at(L, 1);
  if (cls && cls->is_a(&lua::class_info<engine::Prefab>())) {
    lua::push_object(L, cloned(lua::check_object<engine::Prefab>(L, 1)->instantiate(at)));
    return 1;
  }
  engine::Object* o = lua::check_ref(L, 1, lua::class_info<engine::Object>());
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) {
    lua::push_object(L, cloned(engine::instantiate_object(*go, at)));
  } else if (auto* c = dynamic_cast<engine::Component*>(o)) {
    engine::GameObject* copy = cloned(engine::instantiate_object(c->game_object(), at));
    lua::push_ref(L, copy ? counterpart(*c, *copy) : nullptr, lua::class_info<engine::Component>());
  } else {
    lua::arg_error(L, 1, "GameObject, Component or prefab");
  }
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Object) {
  b.cls<engine::Object>("Object")
      .property("name", lua::guarded<w_get_name>, lua::guarded<w_set_name>)
      .method("GetInstanceID", lua::guarded<w_instance_id>)
      .method("IsNull", lua::guarded<w_is_null>)
      .static_method("Destroy", lua::guarded<w_destroy>)
      .static_method("DestroyImmediate", lua::guarded<w_destroy_immediate>)
      .static_method("Instantiate", lua::guarded<w_instantiate>)
      .static_method("DontDestroyOnLoad", lua::guarded<w_dont_destroy_on_load>);
}
