// LuaConst: the Lua folder settings, fixed from the platform profile when first used.
#pragma once

#include <string>

namespace sprout {

class LuaConst {
 public:
  // application data path + "/Lua"
  static const std::string& luaDir();
  // application data path + "/ScriptHost/Lua"
  static const std::string& bindingLuaDir();
  static constexpr const char* osDir = "Android";
  // writable data folder + "/" + osDir + "/Lua" (no trailing slash)
  static const std::string& luaResDir();
  // luaResDir + "/mobdebug/"
  static const std::string& zbsDir();

  static inline bool openLuaSocket = false;
  static inline bool openLuaDebugger = false;

  // Drops the fixed folders (they follow the next engine); the two switches are not touched.
  static void Reset();
};

}  // namespace sprout
