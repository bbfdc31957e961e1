// The helpers every binding uses at the script boundary: argument checks that fail with a clear
// message, optional arguments with defaults, pushes of plain values, and the stack-balance guard.
//
// Error policy of the binding layer: a bound function never calls lua_error itself. The check
// helpers throw LuaArgError; the firewall that wraps every registered function (class_builder.cpp)
// catches it once all C++ frames of the call have unwound, prefixes the bound name and raises it
// as a Lua error. Calls from C++ into Lua go through LuaState::pcall only, so nothing thrown on
// either side ever crosses the boundary.
//
// Stack comments in bindings follow the usual form: `// [-pop, +push]`.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace sprout::lua {

// A failed check inside a bound function. `arg` is the Lua argument index (0: not about one).
class LuaArgError : public std::exception {
 public:
  LuaArgError(int arg, std::string message) : arg_(arg), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  int arg() const { return arg_; }

 private:
  int arg_;
  std::string message_;
};

// An error that should reach the script exactly as written (a script error raised by Lua code the
// bound function ran, traceback included): the firewall adds no prefix.
class LuaScriptError : public std::exception {
 public:
  explicit LuaScriptError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Throws LuaArgError(0, message).
[[noreturn]] void raise(std::string message);
// Throws "bad argument #idx (expected expected, got <type>)".
[[noreturn]] void arg_error(lua_State* L, int idx, std::string_view expected);

// The Lua type name of the value at idx, or the bound class name for one of our handles.
std::string type_name_at(lua_State* L, int idx);

inline bool is_none_or_nil(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL; }

// Checks. Numbers accept numeric strings and strings accept numbers, as Lua's own API does
// (overload choice, by contrast, goes by the exact Lua type).
double check_number(lua_State* L, int idx);
float check_float(lua_State* L, int idx);
int check_int(lua_State* L, int idx);        // any number in int range, truncated toward zero
int64_t check_int64(lua_State* L, int idx);  // any number in int64 range, truncated toward zero
bool check_bool(lua_State* L, int idx);      // a boolean, strictly
std::string_view check_string(lua_State* L, int idx);
void check_function(lua_State* L, int idx);
void check_table(lua_State* L, int idx);

// Optional arguments: absent or nil gives the default.
double opt_number(lua_State* L, int idx, double def);
float opt_float(lua_State* L, int idx, float def);
int opt_int(lua_State* L, int idx, int def);
bool opt_bool(lua_State* L, int idx, bool def);
std::string_view opt_string(lua_State* L, int idx, std::string_view def);

// Pushes. [-0, +1]
inline void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
inline void push(lua_State* L, int v) { lua_pushinteger(L, v); }
inline void push(lua_State* L, unsigned v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
inline void push(lua_State* L, int64_t v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
inline void push(lua_State* L, float v) { lua_pushnumber(L, v); }
inline void push(lua_State* L, double v) { lua_pushnumber(L, v); }
inline void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
inline void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
inline void push(lua_State* L, const char* v) {
  if (v) {
    lua_pushstring(L, v);
  } else {
    lua_pushnil(L);
  }
}
inline void push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }

// Checks that a C++ block leaves the Lua stack `delta` slots higher than it found it. A mismatch
// is a binding bug: it is logged with the guard's label and fails an assertion in debug builds.
// Skips the check while an exception unwinds (the firewall resets the stack anyway).
// Compiled out in release builds. Bound functions need none of their own: the firewall checks
// that each one leaves at least the results it reports.
#ifndef NDEBUG
class StackGuard {
 public:
  StackGuard(lua_State* L, const char* label, int delta = 0);
  ~StackGuard();
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
  lua_State* L_;
  const char* label_;
  int expected_;
  int exceptions_;
};
#else
class StackGuard {
 public:
  StackGuard(lua_State*, const char*, int = 0) {}
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;
};
#endif

}  // namespace sprout::lua
