// ModuleManager for scripts.
#include "app/module_manager.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_thunk.h"

using sprout::ModuleManager;
namespace lua = sprout::lua;

namespace {

// Exposes the module manager to Lua through wrappers that check their arguments, call the C++ side
// and push one result.
int w_instance(lua_State* L) {
  lua::push_object(L, ModuleManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  lua_pushboolean(L, ModuleManager::IsInited() ? 1 : 0);
  return 1;
}

// EnterModule(name[, isShowAd = false]) -> bool
int w_enter_module(lua_State* L) {
  auto* m = lua::check_object<ModuleManager>(L, 1);
  std::string name(lua::check_string(L, 2));
  // A missing or nil third argument counts as false; anything else has to pass check_bool.
  bool show = lua_isnoneornil(L, 3) ? false : lua::check_bool(L, 3);
  lua_pushboolean(L, m->EnterModule(name, show) ? 1 : 0);
  return 1;
}

int w_current(lua_State* L) {
  lua::push(L, lua::check_object<ModuleManager>(L, 1)->currentModuleName());
  return 1;
}

}  // namespace

// _currentModuleName is given a getter only, and scripts change modules through EnterModule.
SPROUT_LUA_BINDER(ModuleManager) {
  auto c = b.extend<ModuleManager>();
  c.instance(w_instance)
      .static_method("IsInited", w_is_inited)
      .method("EnterModule", w_enter_module)
      .property("_currentModuleName", w_current);
}
