/*
 * Builds the Lua folder paths from the current engine's profile and returns them by reference.
 * Each getter passes through folders(), where EngineBound fills the strings if they are not yet
 * fixed for that engine. When the engine shuts down the strings are emptied in place, so a kept
 * reference reads as empty until a getter runs again.
 */
#include "config/lua_const.h"

#include "config/engine_bound.h"
#include "engine/core/engine.h"

namespace sprout {
namespace {

struct Folders {
  std::string lua;
  std::string binding;
  std::string res;
  std::string zbs;
  EngineBound bound{[this] {
                      const auto& p = engine::Engine::current().profile();
                      lua = p.data_path + "/Lua";
                      binding = p.data_path + "/ScriptHost/Lua";
                      res = p.persistent_data_path + "/" + LuaConst::osDir + "/Lua";
                      // Needs res set first; data folder "/d" gives "/d/Android/Lua/mobdebug/".
                      zbs = res + "/mobdebug/";
                    },
                    [this] {
                      lua.clear();
                      binding.clear();
                      res.clear();
                      zbs.clear();
                    }};
};

Folders& holder() {
  static Folders f;
  return f;
}

Folders& folders() {
  Folders& f = holder();
  f.bound.ensure();
  return f;
}

}  // namespace

const std::string& LuaConst::luaDir() { return folders().lua; }
const std::string& LuaConst::bindingLuaDir() { return folders().binding; }
const std::string& LuaConst::luaResDir() { return folders().res; }
const std::string& LuaConst::zbsDir() { return folders().zbs; }
void LuaConst::Reset() { holder().bound.reset(); }

}  // namespace sprout
