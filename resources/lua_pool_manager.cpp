// PoolManager for scripts: Instance, Init(template, count), Get(template), BackToPool(name, obj).
// A template is a scene object (a component stands for its object) or a prefab handle.
// BackToPool of a destroyed object (or nil) does nothing.
#include <memory>
#include <string>

#include "engine/bundle/prefab.h"
#include "engine/core/game_object.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "resources/pool_manager.h"

using sprout::PoolManager;
namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

PoolManager* self(lua_State* L) { return lua::check_object<PoolManager>(L, 1); }

int w_instance(lua_State* L) {
  lua::push_object(L, PoolManager::Instance());
  return 1;
}

// Asks for the class before converting, so that a value of another kind gives null instead of an
// argument error. The callers take null as the sign to try object_at.
std::shared_ptr<engine::Prefab> prefab_at(lua_State* L, int idx) {
  const lua::ClassInfo* cls = lua::class_at(L, idx);
  if (cls && cls->is_a(&lua::class_info<engine::Prefab>())) return lua::check_shared_ptr<engine::Prefab>(L, idx);
  return nullptr;
}

// Has no empty result: a value that is neither a GameObject nor a component ends in arg_error,
// which does not return. The caller gets a reference and no ownership.
const engine::GameObject& object_at(lua_State* L, int idx) {
  engine::Object* o = lua::check_ref(L, idx, lua::class_info<engine::Object>());
  if (auto* go = dynamic_cast<engine::GameObject*>(o)) return *go;
  if (auto* c = dynamic_cast<engine::Component*>(o)) return c->game_object();
  lua::arg_error(L, idx, "GameObject or prefab");
}

int w_init(lua_State* L) {
  PoolManager* m = self(L);
  int count = lua::check_int(L, 3);
  if (auto prefab = prefab_at(L, 2)) {
    m->Init(prefab, count);
  } else {
    // A component is reduced to its object here, so its pool takes the object's name, not the
    // component type's name as in the typed C++ overload.
    m->Init(object_at(L, 2), count);
  }
  return 0;
}

int w_get(lua_State* L) {
  PoolManager* m = self(L);
  if (auto prefab = prefab_at(L, 2)) {
    lua::push_object(L, m->Get(prefab));
  } else {
    lua::push_object(L, m->Get(object_at(L, 2)));
  }
  return 1;
}

int w_back_to_pool(lua_State* L) {
  PoolManager* m = self(L);
  std::string name(lua::check_string(L, 2));
  // Must come before check_object, which would otherwise have to deal with the empty handle. The
  // name is checked earlier still, so a wrong name is reported even when the object is nil.
  if (lua::is_nil_handle(L, 3)) return 0;
  m->BackToPool(name, lua::check_object<engine::GameObject>(L, 3));
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(PoolManager) {
  b.extend<PoolManager>()
      .instance(w_instance)
      .method("Init", lua::guarded<w_init>)
      .method("Get", lua::guarded<w_get>)
      .method("BackToPool", lua::guarded<w_back_to_pool>);
}
