// The script view of the asset bundle manager: the names scripts use, Lua functions as load
// callbacks, and both forms of DisposeAll.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/bundle/bundle_writer.h"
#include "engine/io/file_util.h"
#include "resources/asset_bundle_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/lua_vm_fixture.h"

namespace sprout {
namespace {

// Runs Lua chunks against the real manager and checks what they leave behind. Bundles are first
// written as files under the data folder, then a script loads, queries and disposes them, storing
// its results in Lua globals as strings. The C++ side reads those globals back once the script has
// ended, so values declared local in the script cannot be checked.
class LuaBundleManagerTest : public test::WithLuaVm<test::EngineTest> {
 protected:
  void write_bundle(const std::string& rel) {
    engine::BundleWriter w(rel);
    w.add_text_asset("id", rel);
    std::string path = data_dir_ + "/" + rel;
    // The relative path carries a subfolder such as "mainapp/", which must exist before the write.
    // A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(engine::make_dirs(std::filesystem::path(path).parent_path().string()));
    ASSERT_TRUE(w.write(path));
  }
};

// Catches: a member missing or misnamed for scripts, or Lua callbacks not called as C++ ones are.
TEST_F(LuaBundleManagerTest, ScriptsLoadAndDispose) {
  for (const char* b : {"mainapp/mainapp_bgm1.bundle", "mainapp/other.bundle"}) write_bundle(b);
  // IsInited is read on both sides of the first Instance access, because that access is what
  // creates the manager.
  run(R"(
    before = tostring(AssetBundleManager.IsInited)
    local m = AssetBundleManager.Instance
    after = tostring(AssetBundleManager.IsInited)
    m.debug = false
    m.maxLoadingCount = 3
    m.disposeAssetsOnSceneLoad = true
    settings = tostring(m.debug) .. "," .. m.maxLoadingCount .. "," .. tostring(m.disposeAssetsOnSceneLoad)
    events = ""
    m:LoadAsset("mainapp/mainapp_bgm1.bundle", function(b) events = events .. "loaded " .. tostring(b ~= nil) .. ";" end)
    m:LoadAsset("MainApp/Other.bundle", function(b) events = events .. "other;" end, nil)
    m:LoadAsset("mainapp/absent.bundle", function(b) events = events .. "wrong;" end,
                function() events = events .. "failed;" end)
    m:LoadAsset("mainapp/absent.bundle", nil)
    got = tostring(m:GetAssetBundle("mainapp/other.bundle") ~= nil)
    deps = tostring(#m:GetDependBundles("mainapp/other.bundle"))
    m:DisposeAll({"mainapp/mainapp_bgm"})
    kept = tostring(m:GetAssetBundle("mainapp/mainapp_bgm1.bundle") ~= nil) .. "," ..
           tostring(m:GetAssetBundle("mainapp/other.bundle") ~= nil)
    m:DisposeAsset("mainapp/mainapp_bgm1.bundle")
    m:DisposeAll()
    m:LoadAssetBundleManifest("mainapp/mainapp", function(manifest) events = events .. "manifest;" end)
  )");
  EXPECT_EQ(global("before"), "false");
  EXPECT_EQ(global("after"), "true");
  EXPECT_EQ(global("settings"), "false,3,true");
  // The mixed-case path must find the lower-case file, and a nil callback must add nothing.
  EXPECT_EQ(global("events"), "loaded true;other;failed;");
  EXPECT_EQ(global("got"), "true");
  // The length operator needs a table, so a bundle without dependencies must give an empty one,
  // not nil.
  EXPECT_EQ(global("deps"), "0");
  // The keep list holds "mainapp/mainapp_bgm", which is only the start of the bgm1 path, yet that
  // bundle stays while other.bundle goes.
  EXPECT_EQ(global("kept"), "true,false");
  EXPECT_TRUE(AssetBundleManager::Instance()->LoadedPaths().empty());
}

// Catches: bad arguments that crash or pass silently instead of raising a script error.
TEST_F(LuaBundleManagerTest, BadArgumentsRaiseScriptErrors) {
  lua::LuaError error;
  EXPECT_FALSE(vm_->do_string("AssetBundleManager.Instance:LoadAsset(42, 'not a function')", "bad", &error));
  EXPECT_NE(error.message.find("AssetBundleManager.LoadAsset"), std::string::npos) << error.message;
  // A bare string is not a list and must not pass as the form without arguments.
  EXPECT_FALSE(vm_->do_string("AssetBundleManager.Instance:DisposeAll('mainapp')", "bad", &error));
  EXPECT_NE(error.message.find("DisposeAll"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace sprout
