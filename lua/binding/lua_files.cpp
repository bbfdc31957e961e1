// io and os functions that take paths, behind the VM's path resolver. Each keeps the original
// function as its upvalue and calls it with the resolved path; the rest of its arguments are
// passed on untouched.
#include "lua/binding/lua_files.h"

#include <exception>

#include "engine/core/log.h"
#include "lua/binding/lua_state.h"

namespace sprout::lua {
namespace {

// Resolves the string argument at `idx` in place. False (with nil and the message pushed) when
// the path is refused.
bool resolve_arg(lua_State* L, int idx, PathUse use, const char* fn) {
  size_t n = 0;
  const char* raw = luaL_checklstring(L, idx, &n);
  std::string_view path(raw, n);
  LuaState* s = LuaState::from(L);
  std::string why = "no file access";
  std::optional<std::string> resolved;
  if (s && s->options().resolve_path) {
    try {
      resolved = s->options().resolve_path(path, use, &why);
    } catch (const std::exception& e) {
      why = e.what();
    }
  }
  if (!resolved) {
    std::string msg = std::string(path) + ": " + why;
    engine::Log::error(std::string("LuaState: ") + fn + " refused " + msg);
    lua_pushnil(L);
    lua_pushlstring(L, msg.data(), msg.size());
    return false;
  }
  lua_pushlstring(L, resolved->data(), resolved->size());
  lua_replace(L, idx);
  return true;
}

// Calls the original (upvalue 1) with the arguments as they are now.
int call_original(lua_State* L) {
  int nargs = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, nargs, LUA_MULTRET);
  return lua_gettop(L);
}

bool writes(const char* mode) {
  for (const char* c = mode; *c; ++c) {
    if (*c == 'w' || *c == 'a' || *c == '+') return true;
  }
  return false;
}

int w_open(lua_State* L) {
  PathUse use = writes(luaL_optstring(L, 2, "r")) ? PathUse::Write : PathUse::Read;
  if (!resolve_arg(L, 1, use, "io.open")) return 2;
  return call_original(L);
}

// io.lines() without a file reads the default input, which needs no path.
int w_lines(lua_State* L) {
  if (!lua_isnoneornil(L, 1) && !resolve_arg(L, 1, PathUse::Read, "io.lines")) return lua_error(L);
  return call_original(L);
}

// io.input(name) / io.output(name) open a file; with a file handle or nothing they do not.
int w_input(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && !resolve_arg(L, 1, PathUse::Read, "io.input")) return lua_error(L);
  return call_original(L);
}

int w_output(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && !resolve_arg(L, 1, PathUse::Write, "io.output")) return lua_error(L);
  return call_original(L);
}

int w_remove(lua_State* L) {
  if (!resolve_arg(L, 1, PathUse::Remove, "os.remove")) return 2;
  return call_original(L);
}

int w_rename(lua_State* L) {
  if (!resolve_arg(L, 1, PathUse::Remove, "os.rename") || !resolve_arg(L, 2, PathUse::Remove, "os.rename")) return 2;
  return call_original(L);
}

void wrap(lua_State* L, const char* table, const char* name, lua_CFunction fn) {
  lua_getglobal(L, table);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
    if (lua_isfunction(L, -1)) {
      lua_pushcclosure(L, fn, 1);
      lua_setfield(L, -2, name);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

void install_file_access(lua_State* L) {
  wrap(L, "io", "open", w_open);
  wrap(L, "io", "lines", w_lines);
  wrap(L, "io", "input", w_input);
  wrap(L, "io", "output", w_output);
  wrap(L, "os", "remove", w_remove);
  wrap(L, "os", "rename", w_rename);
}

}  // namespace sprout::lua
