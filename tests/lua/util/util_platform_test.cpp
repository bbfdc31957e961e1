// Util's platform tests and paths, the SDK calls (analytics events, the interstitial switch)
// and the calls into the Lua host (CallMethod, ClearMemory).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lua/lua_manager.h"
#include "lua/util/util.h"
#include "platform/fake_sdk.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using engine::RuntimePlatform;

class UtilPlatformTest : public test::EngineTest {
 protected:
  UtilPlatformTest() : sdk_(std::make_shared<platform::FakeSdk>()) { platform::set_native_bridge(sdk_); }
  ~UtilPlatformTest() override { platform::set_native_bridge(nullptr); }

  void play(RuntimePlatform platform, bool device) {
    restart_engine([&](engine::EngineOptions& o) {
      o.profile.platform = platform;
      o.profile.device_build = device;
    });
    platform::PluginManager::Instance();  // the SDK starts, as at the app's start-up
  }
  // Calls of `method`, after the plugin manager's own start-up calls.
  std::vector<const platform::FakeSdkCall*> calls(const std::string& method) const {
    std::vector<const platform::FakeSdkCall*> out;
    for (const auto& c : sdk_->calls()) {
      if (c.method == method) out.push_back(&c);
    }
    return out;
  }

  std::shared_ptr<platform::FakeSdk> sdk_;
};

// Catches a platform test answering for the wrong platform, and the editor test ignoring device builds.
TEST_F(UtilPlatformTest, PlatformTestsFollowTheProfile) {
  struct Case {
    RuntimePlatform platform;
    bool device;
    bool mobile, android, ios, editor;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, true, true, true, false, false},
      {RuntimePlatform::IPhonePlayer, true, true, false, true, false},
      {RuntimePlatform::Desktop, false, false, false, false, false},
      {RuntimePlatform::Editor, false, false, false, false, true},
      {RuntimePlatform::Editor, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    play(c.platform, c.device);
    SCOPED_TRACE(engine::platform_name(c.platform));
    EXPECT_EQ(Util::IsMobile(), c.mobile);
    EXPECT_EQ(Util::IsAndroid(), c.android);
    EXPECT_EQ(Util::IsIOS(), c.ios);
    EXPECT_EQ(Util::IsEditor(), c.editor);
  }
}

// Catches the relative path built from the wrong folder or with the wrong scheme prefix.
TEST_F(UtilPlatformTest, RelativePathAndContentPaths) {
  play(RuntimePlatform::Android, true);
  EXPECT_EQ(Util::GetRelativePath(), "file:///" + data_dir_ + "/");
  EXPECT_EQ(Util::DataPath(), data_dir_ + "/");
  EXPECT_EQ(Util::AppContentPath(), "jar:file://" + (root_ / "app") + "!/assets/");
  play(RuntimePlatform::Desktop, false);
  EXPECT_EQ(Util::GetRelativePath(), "file://" + assets_dir_ + "/");
  EXPECT_EQ(Util::DataPath(), assets_dir_ + "/");
  EXPECT_EQ(Util::AppContentPath(), (root_ / "app") + "/");
}

// Catches the development check running on devices, or passing an empty package folder.
TEST_F(UtilPlatformTest, CheckRuntimeFileLooksAtThePackagedFolderOffDevice) {
  EXPECT_EQ(Util::CheckRuntimeFile(), -1);  // empty
  std::ofstream(assets_dir_ + "/config.json") << "{}";
  EXPECT_EQ(Util::CheckRuntimeFile(), 0);
  std::filesystem::remove_all(assets_dir_);
  EXPECT_EQ(Util::CheckRuntimeFile(), -1);
  play(RuntimePlatform::Android, true);
  EXPECT_EQ(Util::CheckRuntimeFile(), 0);
  EXPECT_TRUE(Util::CheckEnvironment());
}

// Catches the event without a table being dropped, parameters of an earlier call leaking into
// the next, and events sent off device.
TEST_F(UtilPlatformTest, SendEventMapSendsThroughAnalytics) {
  play(RuntimePlatform::Android, true);
  Util::SendEventMap("level_start", nullptr);
  StringMap end_params{{"level", "3"}, {"stars", "2"}};
  StringMap shop_params{{"item", "hat"}};
  Util::SendEventMap("level_end", &end_params);
  Util::SendEventMap("shop", &shop_params);
  auto plain = calls("sendEvent");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0]->args, (std::vector<platform::JavaArg>{std::string("level_start"), std::string()}));
  auto mapped = calls("sendEventByMap");
  ASSERT_EQ(mapped.size(), 2u);
  EXPECT_EQ(std::get<std::string>(mapped[0]->args[0]), "level_end");
  EXPECT_EQ(std::get<platform::JavaStringMap>(mapped[0]->args[1]),
            (platform::JavaStringMap{{"level", "3"}, {"stars", "2"}}));
  EXPECT_EQ(std::get<platform::JavaStringMap>(mapped[1]->args[1]), (platform::JavaStringMap{{"item", "hat"}}));

  play(RuntimePlatform::Desktop, false);
  sdk_->clear_calls();
  Util::SendEventMap("level_start", nullptr);
  EXPECT_TRUE(calls("sendEvent").empty());
}

// Catches the interstitial switch reaching the SDK off Android, or not reaching the activity on it.
TEST_F(UtilPlatformTest, CanShowInterstitialGoesToTheAndroidActivityOnly) {
  play(RuntimePlatform::Android, true);
  Util::SendCanShowInterstitialAd(false);
  auto c = calls("setCanShowAd");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->class_name, "activity");
  EXPECT_EQ(c[0]->args, (std::vector<platform::JavaArg>{false}));
  play(RuntimePlatform::IPhonePlayer, true);
  sdk_->clear_calls();
  Util::SendCanShowInterstitialAd(true);
  EXPECT_TRUE(calls("setCanShowAd").empty());
}

// Catches CallMethod joining the names wrongly, losing results, or raising for a missing function.
TEST_F(UtilPlatformTest, CallMethodCallsModuleFunctionsOfTheLiveHost) {
  std::vector<lua::LuaValue> args{3.0, 4.0};
  EXPECT_FALSE(Util::CallMethod("Shop", "price", args).has_value());  // no host

  LuaManager* host = LuaManager::Instance();
  ASSERT_TRUE(host->running());
  ASSERT_TRUE(host->DoLuaString("Shop = { inner = {} }\n"
                                "function Shop.price(a, b) return a * b, 'ok' end\n"
                                "function Shop.fail() error('broken shop') end",
                                "=test"));
  auto r = Util::CallMethod("Shop", "price", args);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(std::get<double>((*r)[0]), 12.0);
  EXPECT_EQ(std::get<std::string>((*r)[1]), "ok");

  EXPECT_FALSE(Util::CallMethod("Shop", "none").has_value());
  EXPECT_TRUE(log_->contains("Lua function Shop.none not exists"));
  EXPECT_FALSE(Util::CallMethod("Shop", "fail").has_value());
  EXPECT_TRUE(log_->contains("broken shop"));
  EXPECT_EQ(lua_gettop(host->Lua()->L()), 0);
}

// Catches ClearMemory not reaching the Lua host's collector.
TEST_F(UtilPlatformTest, ClearMemoryCollectsTheLuaHost) {
  Util::ClearMemory();  // no host: nothing to do
  LuaManager* host = LuaManager::Instance();
  ASSERT_TRUE(host->DoLuaString("weak = setmetatable({}, { __mode = 'v' }); weak[1] = {}", "=test"));
  Util::ClearMemory();
  ASSERT_TRUE(host->DoLuaString("assert(weak[1] == nil, 'not collected')", "=test"));
}

}  // namespace
}  // namespace sprout
