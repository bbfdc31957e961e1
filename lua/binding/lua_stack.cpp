// Argument checks and the stack guard. Checks throw; see the error policy in lua_stack.h.
#include "lua/binding/lua_stack.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "lua/binding/lua_box.h"

namespace sprout::lua {

// Position 0 marks an error that belongs to no single argument.
void raise(std::string message) { throw LuaArgError(0, std::move(message)); }

// A bound handle is reported by its class name, where Lua alone would say "userdata".
std::string type_name_at(lua_State* L, int idx) {
  if (const ClassInfo* c = class_at(L, idx)) return c->name;
  return lua_typename(L, lua_type(L, idx));
}

// Always throws, and the checks below rely on that: they use the value right after calling it. A
// table passed as argument 2 to check_number gives "bad argument #2 (number expected, got table)".
void arg_error(lua_State* L, int idx, std::string_view expected) {
  std::string got = lua_type(L, idx) == LUA_TNONE ? "no value" : type_name_at(L, idx);
  throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " (" + std::string(expected) +
                             " expected, got " + got + ")");
}

double check_number(lua_State* L, int idx) {
  int is_number = 0;
  // The flag is needed because 0 is a valid number. Strings that read as numbers, such as "12",
  // are accepted too.
  double d = lua_tonumberx(L, idx, &is_number);
  if (!is_number) arg_error(L, idx, "number");
  return d;
}

float check_float(lua_State* L, int idx) { return static_cast<float>(check_number(L, idx)); }

int check_int(lua_State* L, int idx) {
  double d = check_number(L, idx);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused before
  // the cast, which would be undefined for it. Fractions are cut toward zero: 2.9 gives 2 and -2.9
  // gives -2.
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) {
    throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " (number out of integer range)");
  }
  return static_cast<int>(d);
}

int64_t check_int64(lua_State* L, int idx) {
  double d = check_number(L, idx);
  // 2^63 itself is out of range; every double below it converts exactly.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
    throw LuaArgError(idx, "bad argument #" + std::to_string(idx) + " (number out of integer range)");
  }
  return static_cast<int64_t>(d);
}

bool check_bool(lua_State* L, int idx) {
  // No truthiness here: 0, a string or nil is refused.
  if (lua_type(L, idx) != LUA_TBOOLEAN) arg_error(L, idx, "boolean");
  return lua_toboolean(L, idx) != 0;
}

// A number is accepted, but lua_tolstring then turns the stack slot itself into a string. The view
// points into Lua's memory, so it holds only while that string stays reachable; copy it to keep
// it.
std::string_view check_string(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) arg_error(L, idx, "string");
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  return {s, n};
}

void check_function(lua_State* L, int idx) {
  // A table with a __call metamethod is refused, as only the type counts.
  if (lua_type(L, idx) != LUA_TFUNCTION) arg_error(L, idx, "function");
}

void check_table(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TTABLE) arg_error(L, idx, "table");
}

// The default stands in only for an absent or nil argument; a value of the wrong type still
// raises.
double opt_number(lua_State* L, int idx, double def) { return is_none_or_nil(L, idx) ? def : check_number(L, idx); }
float opt_float(lua_State* L, int idx, float def) { return is_none_or_nil(L, idx) ? def : check_float(L, idx); }
int opt_int(lua_State* L, int idx, int def) { return is_none_or_nil(L, idx) ? def : check_int(L, idx); }
bool opt_bool(lua_State* L, int idx, bool def) { return is_none_or_nil(L, idx) ? def : check_bool(L, idx); }
std::string_view opt_string(lua_State* L, int idx, std::string_view def) {
  return is_none_or_nil(L, idx) ? def : check_string(L, idx);
}

#ifndef NDEBUG
// `delta` is the net number of slots the scope should add: with 3 in use and a delta of 1, the
// destructor expects 4.
StackGuard::StackGuard(lua_State* L, const char* label, int delta)
    : L_(L), label_(label), expected_(lua_gettop(L) + delta), exceptions_(std::uncaught_exceptions()) {}

StackGuard::~StackGuard() {
  // A scope left by an exception may stop halfway with extra slots, so it is not checked.
  // Comparing counts keeps the check working for a guard created while another exception is
  // already unwinding.
  if (std::uncaught_exceptions() != exceptions_) return;
  int top = lua_gettop(L_);
  if (top != expected_) {
    engine::Log::error(std::string("Lua stack unbalanced in ") + label_ + ": expected " +
                       std::to_string(expected_) + " slots, found " + std::to_string(top));
    assert(top == expected_ && "Lua stack unbalanced");
  }
}
#endif

}  // namespace sprout::lua
