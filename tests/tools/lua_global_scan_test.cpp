// The packer's look at the hub's first script for a global Main.
#include <gtest/gtest.h>

#include "tools/pack/lua_global_scan.h"

namespace sprout::tools {
namespace {

// Catches a script without a global Main let through (the hub would start no scripts) and an
// honest one refused: locals, fields, table keys, comments and strings must not count; every
// global form must.
TEST(LuaGlobalScan, TellsAGlobalMainFromLookalikes) {
  struct Case {
    const char* source;
    bool defines;
  } cases[] = {
      {"function Main()\nend\n", true},
      {"Main = function() end", true},
      {"local x = 1\nMain = nil", true},
      {"function _G.Main() end", true},
      {"_G.Main = function() end", true},
      {"if ready then function Main() end end", true},
      {"local t = {}; Main = t.run", true},
      {"local function Main() end", false},
      {"local Main = function() end", false},
      {"function M.Main() end", false},
      {"function M:Main() end", false},
      {"app.Main = function() end", false},
      {"local t = {Main = function() end}", false},
      {"local t = {a = 1, Main = 2}", false},
      {"if Main == nil then print(1) end", false},
      {"-- function Main() end\n", false},
      {"--[[ function Main()\nend ]]\nreturn 1", false},
      {"--[==[ Main = 1 ]] still a comment ]==] return 1", false},
      {"local s = 'function Main() end'", false},
      {"local s = \"say \\\" Main = 1\"", false},
      {"local s = [[\nMain = 1\n]]", false},
      {"function MainMenu() end\nMainx = 1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defines_lua_global(c.source, "Main"), c.defines) << c.source;
  }
}

}  // namespace
}  // namespace sprout::tools
