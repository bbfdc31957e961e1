// AppConst (with its Config record) and LuaConst for scripts, under the same names.
#include "config/app_const.h"
#include "config/config.h"
#include "config/lua_const.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

using sprout::AppConst;
using sprout::Config;
using sprout::LuaConst;
namespace lua = sprout::lua;

namespace {

int w_config(lua_State* L) {
  lua::push(L, AppConst::config());
  return 1;
}
int w_bundle_mode(lua_State* L) {
  lua_pushboolean(L, AppConst::LuaBundleMode());
  return 1;
}
int w_update_mode(lua_State* L) {
  // Reads the variable at each access, so a change made in C++ or through the setter below shows
  // at the next read.
  lua_pushboolean(L, AppConst::UpdateMode);
  return 1;
}
int w_set_update_mode(lua_State* L) {
  // A static setter finds the new value at stack index 1, as no object comes before it, and
  // returns 0 because it leaves no results.
  AppConst::UpdateMode = lua::check_bool(L, 1);
  return 0;
}
int w_debug_mode(lua_State* L) {
  lua_pushboolean(L, AppConst::DebugMode);
  return 1;
}
int w_set_debug_mode(lua_State* L) {
  AppConst::DebugMode = lua::check_bool(L, 1);
  return 0;
}
int w_set_config(lua_State* L) {
  // The bool goes back to the script as the call's result, not as an error, so the script has to
  // check it.
  lua_pushboolean(L, AppConst::SetConfig(lua::check_string(L, 1)));
  return 1;
}

// These four give thunk<> plain functions that return std::string by value. LuaConst is asked
// again at each call, so no directory is stored here.
std::string lua_dir() { return LuaConst::luaDir(); }
std::string binding_dir() { return LuaConst::bindingLuaDir(); }
std::string res_dir() { return LuaConst::luaResDir(); }
std::string zbs_dir() { return LuaConst::zbsDir(); }
int w_socket(lua_State* L) {
  lua_pushboolean(L, LuaConst::openLuaSocket);
  return 1;
}
int w_set_socket(lua_State* L) {
  // Writes the C++ variable itself, so C++ code that reads the flag afterwards sees the script's
  // choice.
  LuaConst::openLuaSocket = lua::check_bool(L, 1);
  return 0;
}
int w_debugger(lua_State* L) {
  lua_pushboolean(L, LuaConst::openLuaDebugger);
  return 1;
}
int w_set_debugger(lua_State* L) {
  LuaConst::openLuaDebugger = lua::check_bool(L, 1);
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(AppConst) {
  using lua::field_get;
  using lua::field_set;
  using lua::thunk;
  // Config is bound as a class of its own so that scripts can reach the fields of what
  // AppConst.config returns. Its wrapVersion and resVersion have setters, while the AppConst
  // properties of the same names come from functions and have none.
  b.cls<Config>("AppConst.Config")
      .property("wrapVersion", field_get<&Config::wrapVersion>, field_set<&Config::wrapVersion>)
      .property("resVersion", field_get<&Config::resVersion>, field_set<&Config::resVersion>)
      .property("prelaunch", field_get<&Config::prelaunch>, field_set<&Config::prelaunch>)
      .property("testLocalUrl", field_get<&Config::testLocalUrl>, field_set<&Config::testLocalUrl>)
      .property("iosLocalPro", field_get<&Config::iosLocalPro>, field_set<&Config::iosLocalPro>)
      .property("androidLocalPro", field_get<&Config::androidLocalPro>, field_set<&Config::androidLocalPro>);
  // constant() is given its value when the binder runs, so it fits what stays fixed; a value that
  // can change needs a getter. LuaBundleMode and config have a getter but no setter. Properties
  // are read without parentheses and methods are called: AppConst.isPrelaunch, but
  // AppConst.Is64bit().
  b.cls<AppConst>("AppConst")
      .constant("appKey", AppConst::appKey)
      .constant("LuaTempDir", AppConst::LuaTempDir)
      .constant("ExtName", AppConst::ExtName)
      .constant("AssetDir", AppConst::AssetDir)
      .constant("LuaByteMode", AppConst::LuaByteMode)
      .static_property("LuaBundleMode", w_bundle_mode)
      .static_property("UpdateMode", w_update_mode, w_set_update_mode)
      .static_property("DebugMode", w_debug_mode, w_set_debug_mode)
      .static_property("config", w_config)
      .static_property("wrapVersion", thunk<&AppConst::wrapVersion>)
      .static_property("resVersion", thunk<&AppConst::resVersion>)
      .static_property("isPrelaunch", thunk<&AppConst::isPrelaunch>)
      .static_method("getIosLocalPro", thunk<&AppConst::getIosLocalPro>)
      .static_method("getAndroidLocalPro", thunk<&AppConst::getAndroidLocalPro>)
      .static_method("Is64bit", thunk<&AppConst::Is64bit>)
      .static_method("SetConfig", w_set_config);
  // osDir is handed over as a value, the other directories through the wrappers above. Only the
  // two switches can be assigned from a script.
  b.cls<LuaConst>("LuaConst")
      .static_property("luaDir", thunk<&lua_dir>)
      .static_property("bindingLuaDir", thunk<&binding_dir>)
      .constant("osDir", LuaConst::osDir)
      .static_property("luaResDir", thunk<&res_dir>)
      .static_property("zbsDir", thunk<&zbs_dir>)
      .static_property("openLuaSocket", w_socket, w_set_socket)
      .static_property("openLuaDebugger", w_debugger, w_set_debugger);
}
