// Prefab: a bundle's object template as scripts hold it (ResManager and bundle loads hand it
// out); Object.Instantiate makes its instances.
#include "engine/bundle/prefab.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;

namespace {

int w_name(lua_State* L) {
  lua::push(L, lua::check_object<engine::Prefab>(L, 1)->name());
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(Prefab) { b.cls<engine::Prefab>("Prefab").property("name", lua::guarded<w_name>); }
