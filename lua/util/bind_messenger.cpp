// Messenger for scripts:
//   Messenger.AddListener(name, fn)      Messenger.RemoveListener(name, fn)
//   Messenger.DispatchEvent(name, ...)   Messenger.HasEventListener(name)
//   Messenger.MarkAsPermanent(name)      Messenger.Cleanup()
#include <string>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_ref.h"
#include "lua/util/messenger.h"

namespace lua = sprout::lua;
using sprout::Messenger;

namespace {

// The name is copied into a std::string because Messenger's functions take one by const reference.
std::string name_at(lua_State* L) { return std::string(lua::check_string(L, 1)); }

int w_add(lua_State* L) {
  std::string name = name_at(L);
  lua::check_function(L, 2);
  // The id pushed below is for the script to keep if it likes; the scripts' RemoveListener looks
  // for this function value instead.
  lua::LuaFunction fn = lua::LuaFunction::from_stack(L, 2);
  lua_pushinteger(L, Messenger::AddListener(name, fn));
  return 1;
}

int w_remove(lua_State* L) {
  std::string name = name_at(L);
  lua::check_function(L, 2);
  // Takes out one subscription per call, so a function added twice needs two removals. The script
  // gets false when nothing matched.
  lua_pushboolean(L, Messenger::RemoveListener(name, lua::LuaRef::from_stack(L, 2)) ? 1 : 0);
  return 1;
}

int w_dispatch(lua_State* L) {
  std::string name = name_at(L);
  Messenger::Args args;
  // Starts at 2 to skip the name: DispatchEvent("coins", 10, "x") has a stack top of 3 and gives
  // two values. A nil between others still fills its slot, so later arguments keep their
  // positions.
  for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(lua::to_value(L, i));
  Messenger::DispatchEvent(name, args);
  return 0;
}

int w_has(lua_State* L) {
  lua_pushboolean(L, Messenger::HasEventListener(name_at(L)) ? 1 : 0);
  return 1;
}

int w_permanent(lua_State* L) {
  Messenger::MarkAsPermanent(name_at(L));
  return 0;
}

int w_cleanup(lua_State*) {
  Messenger::Cleanup();
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(Messenger) {
  b.cls<Messenger>("Messenger")
      .static_method("AddListener", w_add)
      .static_method("RemoveListener", w_remove)
      .static_method("DispatchEvent", w_dispatch)
      .static_method("HasEventListener", w_has)
      .static_method("MarkAsPermanent", w_permanent)
      .static_method("Cleanup", w_cleanup);
}
