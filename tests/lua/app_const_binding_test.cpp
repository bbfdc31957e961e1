// AppConst and LuaConst as scripts see them.
#include <string>

#include <gtest/gtest.h>

#include "config/app_const.h"
#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

// Evaluates Lua expressions in a running LuaManager and compares their text with the AppConst
// state held in C++. The fixture resets AppConst before it writes the bundles and starts the
// manager, and again on teardown, because the test changes static switches that would otherwise
// carry over into later tests.
class AppConstBindingTest : public LuaHostTest {
 protected:
  AppConstBindingTest() {
    AppConst::Reset();
    scripts_["Comm/Main.lua"] = "function Main() end";
    write_bundles(false);
    LuaManager::Instance();
  }
  ~AppConstBindingTest() override { AppConst::Reset(); }
};

// Constants, the loaded record and the two switches read the C++ values; the switches write
// through to C++.
TEST_F(AppConstBindingTest, ConstantsRecordAndSwitches) {
  ASSERT_TRUE(AppConst::SetConfig(R"({"wrapVersion": 7, "resVersion": 3, "androidLocalPro": "a,b"})"));
  EXPECT_EQ(eval("AppConst.appKey"), "com.qmt.mainapp");
  EXPECT_EQ(eval("AppConst.ExtName .. AppConst.AssetDir .. AppConst.LuaTempDir"), ".bundleStreamingAssetstempDir");
  EXPECT_EQ(eval("AppConst.LuaByteMode"), "false");
  EXPECT_EQ(eval("AppConst.LuaBundleMode"), "true");
  EXPECT_EQ(eval("AppConst.wrapVersion + AppConst.config.resVersion"), "10");
  EXPECT_EQ(eval("AppConst.getAndroidLocalPro()"), "a,b");
  EXPECT_EQ(eval("AppConst.Is64bit()"), "true");
  EXPECT_EQ(eval("AppConst.UpdateMode"), "false");
  // Assignments are statements, so a function called on the spot turns them into an expression for
  // eval.
  eval("(function() AppConst.UpdateMode = true; AppConst.DebugMode = false end)()");
  EXPECT_TRUE(AppConst::UpdateMode);
  EXPECT_FALSE(AppConst::DebugMode);
  // pcall gives false and then the message; select(2, ...) drops the flag so the text can be
  // searched.
  EXPECT_NE(eval("select(2, pcall(function() AppConst.LuaBundleMode = false end))").find("read-only"),
            std::string::npos);
  EXPECT_EQ(eval("LuaConst.osDir"), "Android");
  EXPECT_EQ(eval("LuaConst.luaResDir"), data_dir_ + "/Android/Lua");
}

}  // namespace
}  // namespace sprout::test
