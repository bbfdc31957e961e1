// LuaManager for scripts. Called from a script, the operations run on the calling coroutine and
// their errors propagate to the script as script errors.
#include <string>

#include "engine/core/log.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_lookup.h"
#include "lua/lua_manager.h"

using sprout::LuaManager;
namespace lua = sprout::lua;

namespace {

LuaManager* self(lua_State* L) { return lua::check_object<LuaManager>(L, 1); }

lua::LuaState* vm(lua_State* L, LuaManager* m) {
  lua::LuaState* s = m->Lua();
  if (!s || !s->is_open() || lua::LuaState::from(L) != s) lua::raise("the Lua host is closed");
  return s;
}

int w_instance(lua_State* L) {
  lua::push_object(L, LuaManager::Instance());
  return 1;
}

int w_is_inited(lua_State* L) {
  lua_pushboolean(L, LuaManager::IsInited() ? 1 : 0);
  return 1;
}

// DoFile(name) -> whatever the file returns
int w_do_file(lua_State* L) {
  LuaManager* m = self(L);
  std::string file(lua::check_string(L, 2));
  lua_settop(L, 2);
  return vm(L, m)->run_file_in(L, file);
}

// RequireFile(name) -> the module's value
int w_require_file(lua_State* L) {
  LuaManager* m = self(L);
  lua::check_string(L, 2);
  vm(L, m);
  lua::LuaState::push_require(L);
  lua_pushvalue(L, 2);
  lua_call(L, 1, 1);
  return 1;
}

// DoLuaString(code[, chunkName]) -> whatever the chunk returns
int w_do_string(lua_State* L) {
  LuaManager* m = self(L);
  std::string code(lua::check_string(L, 2));
  std::string chunk(lua::opt_string(L, 3, "LuaManager.DoLuaString"));
  lua_settop(L, 3);
  lua::LuaError err;
  if (!vm(L, m)->load_on(L, code, chunk, &err)) throw lua::LuaScriptError(err.message);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 3;
}

// CallFunction(name, ...) -> every result, or nothing when the function does not exist
int w_call_function(lua_State* L) {
  LuaManager* m = self(L);
  std::string name(lua::check_string(L, 2));
  vm(L, m);
  int nargs = lua_gettop(L) - 2;
  if (!lua::push_function_in(L, name)) {
    sprout::engine::Log::warning("Lua function " + name + " not exists");
    return 0;
  }
  lua_insert(L, 3);
  lua_call(L, nargs, LUA_MULTRET);
  return lua_gettop(L) - 2;
}

int w_gc(lua_State* L) {
  self(L)->LuaGC();
  return 0;
}

// SetNextApp(name) -> whether the name was taken
int w_set_next_app(lua_State* L) {
  lua_pushboolean(L, LuaManager::SetNextApp(std::string(lua::check_string(L, 1))) ? 1 : 0);
  return 1;
}
int w_next_app(lua_State* L) {
  lua::push(L, LuaManager::NextApp());
  return 1;
}
int w_previous_app(lua_State* L) {
  lua::push(L, LuaManager::PreviousApp());
  return 1;
}
int w_app(lua_State* L) {
  lua::push(L, self(L)->App());
  return 1;
}

int w_close(lua_State* L) {
  self(L)->Close();
  return 0;
}

int w_lua(lua_State* L) {
  LuaManager* m = self(L);
  auto s = m->LuaShared();
  if (!s) {
    lua_pushnil(L);
    return 1;
  }
  // The VM's own handle must not keep the VM alive from inside it: no ownership.
  lua::push_shared_ptr(L, std::shared_ptr<lua::LuaState>(std::shared_ptr<void>(), s.get()));
  return 1;
}

int w_state_refs(lua_State* L) {
  lua_pushinteger(L, lua::check_object<lua::LuaState>(L, 1)->live_refs());
  return 1;
}

int w_state_collect(lua_State* L) {
  lua::check_object<lua::LuaState>(L, 1)->collect();
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(LuaManager) {
  b.cls<lua::LuaState>("LuaState").method("LiveRefs", w_state_refs).method("Collect", w_state_collect);
  b.extend<LuaManager>()
      .instance(w_instance)
      .static_method("IsInited", w_is_inited)
      .static_method("SetNextApp", w_set_next_app)
      .static_method("NextApp", w_next_app)
      .static_method("PreviousApp", w_previous_app)
      .method("App", w_app)
      .method("Lua", w_lua)
      .method("DoFile", w_do_file)
      .method("RequireFile", w_require_file)
      .method("DoLuaString", w_do_string)
      .method("CallFunction", w_call_function)
      .method("LuaGC", w_gc)
      .method("Close", w_close);
}
