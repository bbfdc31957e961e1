// GlobalManager for scripts: its settings and its two events.
#include "app/global_manager.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_thunk.h"

using sprout::GlobalManager;
namespace lua = sprout::lua;

namespace {

// Exposes the global manager to Lua: small wrappers push the instance and its inited flag, and the
// binder attaches them together with the two events and the foreground method.
int w_instance(lua_State* L) {
  lua::push_object(L, GlobalManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  lua_pushboolean(L, GlobalManager::IsInited() ? 1 : 0);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(GlobalManager) {
  // IsInited is static, so a script can ask it without first fetching the instance.
  auto c = b.extend<GlobalManager>();
  c.instance(w_instance)
      .static_method("IsInited", w_is_inited)
      .event("onAppResume", lua::event_get<&GlobalManager::onAppResume>, lua::event_set<&GlobalManager::onAppResume>)
      .event("onInterstitialWillShow", lua::event_get<&GlobalManager::onInterstitialWillShow>,
             lua::event_set<&GlobalManager::onInterstitialWillShow>)
      .method("OnApplicationWillEnterForeground", lua::thunk<&GlobalManager::OnApplicationWillEnterForeground>);
}
