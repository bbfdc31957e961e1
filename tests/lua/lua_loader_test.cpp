// The script loader: which bundle and asset a module path reads, where bundles are found, and
// the text of the "not found" lines.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "lua/lua_loader.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

using LuaLoaderTest = LuaHostTest;

std::string text_of(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// Module paths map to bundle keys by their folders (lower-cased) and to assets by file name;
// a path whose only "/" is its first character is not split.
TEST_F(LuaLoaderTest, ModulePathsPickBundleAndAsset) {
  struct Case {
    const char* path;
    const char* key;
    const char* asset;
  } cases[] = {
      {"Comm/Main.lua", "lua_comm", "Main.lua.bytes"},
      {"Comm/Main", "lua_comm", "Main.lua.bytes"},
      {"cjson/util", "lua_cjson", "util.lua.bytes"},
      {"Main", "lua", "Main.lua.bytes"},
      {"/Main", "lua", "/Main.lua.bytes"},
      {"System/Reflection/BindingFlags", "lua_system_reflection", "BindingFlags.lua.bytes"},
      {"GAME/Ui/Panel.lua", "lua_game_ui", "Panel.lua.bytes"},
  };
  for (const Case& c : cases) {
    auto [key, asset] = LuaLoader::ZipKeyAndAsset(c.path);
    EXPECT_EQ(key, c.key) << c.path;
    EXPECT_EQ(asset, c.asset) << c.path;
  }
}

// Registered bundles answer reads by key; asset names inside match without regard to case; a
// module in an unregistered bundle or a missing asset reads as nothing.
TEST_F(LuaLoaderTest, ReadsFromRegisteredBundles) {
  write_bundle(assets_dir_, "lua/lua_comm.bundle", {{"Main.lua.bytes", "return 'main'"}});
  write_bundle(assets_dir_, "lua/lua_cjson.bundle", {{"util.lua.bytes", "return 'util'"}});
  write_bundle(assets_dir_, "lua/lua.bundle", {{"Root.lua.bytes", "return 'root'"}});
  LuaLoader loader;
  EXPECT_TRUE(loader.beZip);
  loader.AddBundle("lua/lua_comm.bundle");
  loader.AddBundle("lua/lua_cjson.bundle");
  loader.AddBundle("lua/lua.bundle");
  EXPECT_EQ(text_of(loader.ReadFile("Comm/Main.lua")), "return 'main'");
  EXPECT_EQ(text_of(loader.ReadFile("comm/main")), "return 'main'");
  EXPECT_EQ(text_of(loader.ReadFile("cjson/util")), "return 'util'");
  EXPECT_EQ(text_of(loader.ReadFile("Root")), "return 'root'");
  EXPECT_EQ(text_of(loader.ReadFile("Comm/Other")), "(none)");
  EXPECT_EQ(text_of(loader.ReadFile("Game/Main")), "(none)");
}

// Bundle paths are lower-cased; the data path is tried before the writable data folder; a
// missing or damaged bundle is skipped without a word; the key drops "lua/" and ".bundle".
TEST_F(LuaLoaderTest, BundleRegistration) {
  write_bundle(assets_dir_, "lua/lua_comm.bundle", {{"Main.lua.bytes", "packaged"}});
  write_bundle(data_dir_, "lua/lua_comm.bundle", {{"Main.lua.bytes", "writable"}});
  write_bundle(data_dir_, "lua/lua_misc.bundle", {{"M.lua.bytes", "only writable"}});
  std::filesystem::create_directories(assets_dir_ + "/lua");
  std::ofstream(assets_dir_ + "/lua/lua_math.bundle") << "not a bundle";
  size_t lines = log_->entries().size();
  LuaLoader loader;
  loader.AddBundle("LUA/LUA_COMM.BUNDLE");
  loader.AddBundle("lua/lua_misc.bundle");
  loader.AddBundle("lua/lua_math.bundle");
  loader.AddBundle("lua/lua_engine.bundle");
  EXPECT_EQ(log_->entries().size(), lines);
  ASSERT_EQ(loader.zipMap().size(), 2u);
  EXPECT_TRUE(loader.zipMap().count("lua_comm"));
  EXPECT_TRUE(loader.zipMap().count("lua_misc"));
  EXPECT_EQ(text_of(loader.ReadFile("Comm/Main")), "packaged");
  EXPECT_EQ(text_of(loader.ReadFile("Misc/M")), "only writable");
  loader.Dispose();
  EXPECT_TRUE(loader.zipMap().empty());
  EXPECT_TRUE(loader.searchPaths().empty());
  EXPECT_EQ(text_of(loader.ReadFile("Comm/Main")), "(none)");
}

// The lines a failed require shows: each search template with the module filled in, then the
// bundle it would have come from (folder casing kept, unlike the key).
TEST_F(LuaLoaderTest, NotFoundMessage) {
  LuaLoader loader;
  loader.AddSearchPath("C:\\content\\lua");
  loader.AddSearchPath(DataPath() + "lua");
  std::string dp = DataPath();
  EXPECT_EQ(loader.searchPaths()[0], "C:/content/lua/?.lua");
  EXPECT_EQ(loader.FindFileError("System/Reflection/X"),
            "\n\tno file 'C:/content/lua/System/Reflection/X.lua'\n\tno file '" + dp +
                "lua/System/Reflection/X.lua'\n\tno file 'X.lua' in lua_System_Reflection.bundle");
  EXPECT_EQ(loader.FindFileError("Main.lua"),
            "\n\tno file 'C:/content/lua/Main.lua'\n\tno file '" + dp + "lua/Main.lua'\n\tno file 'Main.lua' in lua.bundle");
}

}  // namespace
}  // namespace sprout::test
