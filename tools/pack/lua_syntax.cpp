/*
 * Loads the chunk into a throwaway Lua state, which compiles it without calling it, and turns the
 * load's result into a bool and a message.
 */
#include "tools/pack/lua_syntax.h"

#include <lua.hpp>

namespace sprout::tools {

bool check_lua_syntax(std::span<const uint8_t> source, const std::string& chunk_name, std::string* error) {
  lua_State* L = luaL_newstate();
  if (!L) {
    if (error) *error = chunk_name + ": cannot create a Lua state to check it";
    return false;
  }
  // "=" keeps the name as given in messages ("mainapp/lua/Comm/Main.lua:3: ...").
  std::string name = "=" + chunk_name;
  int rc = luaL_loadbuffer(L, reinterpret_cast<const char*>(source.data()), source.size(), name.c_str());
  if (rc != 0 && error) {
    const char* msg = lua_tostring(L, -1);
    *error = msg ? msg : chunk_name + ": does not compile";
  }
  // Closing frees the message string, so it has been copied into `*error` before this.
  lua_close(L);
  return rc == 0;
}

}  // namespace sprout::tools
