// LuaHelper: the class lookup scripts use to reach a bound class by name, and two call-throughs
// that hand SDK data (a byte buffer, a JSON text) to a Lua function and log what passed.
#pragma once

#include <cstddef>
#include <string_view>

#include "lua/binding/lua_ref.h"

namespace sprout::lua {
struct ClassInfo;
}

namespace sprout {

class LuaHelper {
 public:
  // The bound class of that name, or null.
  static const lua::ClassInfo* GetType(std::string_view class_name);
  // Calls `func` with the buffer (a Lua string) when there is a function, then logs the warning
  // "OnCallLuaFunc length:>>" + the buffer's length.
  static void OnCallLuaFunc(std::string_view buffer, const lua::LuaFunction& func);
  // Logs the warning "OnJsonCallback data:>>" + data + " lenght:>>" + its length in characters,
  // then calls `func` with the text when there is a function.
  static void OnJsonCallFunc(std::string_view data, const lua::LuaFunction& func);

  // The two log lines, for the script binding, which calls the function itself.
  static void LogCallLength(size_t length);
  static void LogJsonCall(std::string_view data);
};

}  // namespace sprout
