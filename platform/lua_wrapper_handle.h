// Script handles of the service wrappers. The wrappers live inside the PluginManager, so a
// handle shares no ownership; every bound member first checks that the wrapper is still the
// one the live manager holds, and a handle kept past the manager raises instead of dangling.
//
//   .method("isTablet", wrapper_thunk<&InternalSDKManagerScript::isTablet>)
//   T* w = check_wrapper<T>(L);   // in a hand-written member
#pragma once

#include <lua.hpp>

#include "lua/binding/lua_box.h"
#include "lua/binding/lua_stack.h"
#include "lua/binding/lua_thunk.h"
#include "platform/plugin_manager.h"

namespace sprout::platform {

// The PluginManager accessor that owns wrapper T.
template <class T>
struct WrapperAccessor;
template <>
struct WrapperAccessor<InternalSDKManagerScript> {
  static constexpr auto get = &PluginManager::internalSDk;
};
template <>
struct WrapperAccessor<AdsManagerScript> {
  static constexpr auto get = &PluginManager::adsPlugin;
};
template <>
struct WrapperAccessor<MoreGameManagerScript> {
  static constexpr auto get = &PluginManager::moreGame;
};
template <>
struct WrapperAccessor<NewsBlastScript> {
  static constexpr auto get = &PluginManager::newsBlast;
};
template <>
struct WrapperAccessor<RateToolScript> {
  static constexpr auto get = &PluginManager::rateTool;
};
template <>
struct WrapperAccessor<ShareControllerScript> {
  static constexpr auto get = &PluginManager::sharePlugin;
};
template <>
struct WrapperAccessor<AnalyticsSDKScript> {
  static constexpr auto get = &PluginManager::analyticsPlugin;
};
template <>
struct WrapperAccessor<RuntimePermissionScript> {
  static constexpr auto get = &PluginManager::permissiom;
};

// The wrapper at idx, alive and owned by the live manager; raises otherwise.
template <class T>
T* check_wrapper(lua_State* L, int idx = 1) {
  T* w = lua::check_object<T>(L, idx);
  if (!PluginManager::IsInited() || (PluginManager::Instance()->*WrapperAccessor<T>::get)() != w) {
    lua::raise("object has been destroyed");
  }
  return w;
}

// Pushes a handle to the wrapper (nil for null). [-0, +1]
template <class T>
void push_wrapper(lua_State* L, T* w) {
  lua::push_shared(L, {}, w, lua::class_info<T>(), w);
}

template <auto Fn>
int wrapper_thunk_fn(lua_State* L) {
  check_wrapper<typename lua::FnTraits<decltype(Fn)>::Class>(L);
  return lua::thunk_fn<Fn>(L);
}

// thunk<Fn> for a wrapper member, behind the liveness check.
template <auto Fn>
inline constexpr lua::Guarded wrapper_thunk{&lua::guarded_call<&wrapper_thunk_fn<Fn>>};

}  // namespace sprout::platform
