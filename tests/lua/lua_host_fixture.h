// A data folder laid out as the Lua host expects: Lua bundles under "lua/" in the package
// assets folder (the data path off device), built with BundleWriter from in-memory scripts plus
// the binding's Lua-side library from the source tree.
#pragma once

#include <map>
#include <string>

#include "tests/support/engine_fixture.h"

namespace sprout::test {

class LuaHostTest : public EngineTest {
 protected:
  LuaHostTest();
  ~LuaHostTest() override;

  // Scripts by module path ("Comm/Main.lua", "Game/Panel.lua"); write_bundles() packs them,
  // together with lua/lualib, into one bundle per folder as the content packer does.
  std::map<std::string, std::string> scripts_;
  void write_bundles(bool with_library = true);
  // Writes one bundle file (relative to `folder`) holding the given assets.
  static void write_bundle(const std::string& folder, const std::string& rel,
                           const std::map<std::string, std::string>& assets);
  // The bundle key a folder gets: "" -> "lua", "System/Reflection" -> "lua_system_reflection".
  static std::string bundle_file_for(const std::string& folder);

  // The value of a global in the live host's VM, as text ("(nil)" when absent).
  std::string global(const std::string& name);
  std::string eval(const std::string& expr);
};

}  // namespace sprout::test
