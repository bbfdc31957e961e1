#include "app/global_manager.h"

#include <string>

#include <gtest/gtest.h>

#include "app/app_services.h"
#include "app/module_manager.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "lua/lua_manager.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_messages.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

class ShellManagersTest : public test::AppTest {
 protected:
  // Build index 0 is the launch page, 1 the hub; `scene` is loaded.
  void enter_scene(int scene) {
    engine().scenes().add_scene("LaunchPage", [](engine::Scene&) {});
    engine().scenes().add_scene("Hub", [](engine::Scene&) {});
    engine().scenes().load_scene(scene);
    run_frames(1);
    ASSERT_EQ(engine().scenes().active_scene()->build_index, scene);
  }
};

// Catches: settings not applied at creation, the object not renamed, or a second copy that
// survives (two managers would answer each foreground message).
TEST_F(ShellManagersTest, GlobalManagerAppliesItsSettingsAndStaysSingle) {
  engine::Input::set_multi_touch_enabled(true);
  engine::GameObject* go = engine::GameObject::create("Managers");
  go->set_active(false);
  auto* gm = go->add_component<GlobalManager>();
  gm->frameRate = 30;
  go->set_active(true);
  EXPECT_EQ(go->name(), "[GlobalManager]");
  EXPECT_EQ(engine().time().target_frame_rate, 30);
  EXPECT_FALSE(engine::Input::multi_touch_enabled());
  EXPECT_EQ(GlobalManager::Instance(), gm);

  engine::GameObject* second = engine::GameObject::create("Copy");
  second->add_component<GlobalManager>();
  engine::Ref<engine::GameObject> second_ref(second);
  run_frames(1);
  EXPECT_FALSE(second_ref);
  EXPECT_EQ(GlobalManager::Instance(), gm);
}

// Catches: any of the four conditions of the foreground interstitial skipped or reversed, the
// resume event not raised on every return, or the will-show event raised for a refused ad.
TEST_F(ShellManagersTest, ForegroundReturnShowsAnInterstitialOnlyWhenAllowed) {
  struct Case {
    const char* name;
    bool resume_show_ad;
    int scene;
    int banner_scene_idx;
    bool screen_ad_showing;
    bool ad_accepted;
    bool asks_for_ad;
    bool will_show;
  };
  const Case cases[] = {
      {"all allow", true, 1, 1, false, true, true, true},
      {"ad refused", true, 1, 1, false, false, true, false},
      {"switched off", false, 1, 1, false, true, false, false},
      {"scene below banner index", true, 0, 1, false, true, false, false},
      {"raised banner index", true, 1, 2, false, true, false, false},
      {"full-screen ad on screen", true, 1, 1, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    sdk_->clear_calls();
    log_->clear();
    enter_scene(c.scene);
    sdk_->set_answer("showAd", c.ad_accepted);
    app_services().screen_ad_showing = [&] { return c.screen_ad_showing; };
    platform::PluginManager::Instance()->showBannerSceneIdx = c.banner_scene_idx;
    auto* gm = GlobalManager::Instance();
    gm->resumeShowAd = c.resume_show_ad;
    int resumed = 0, will_show = 0;
    gm->onAppResume.subscribe([&] { ++resumed; });
    gm->onInterstitialWillShow.subscribe([&] { ++will_show; });
    int banner_requests = static_cast<int>(sdk_->count("showAd"));  // the plugin manager's banner check

    platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "");
    run_frames(2);

    EXPECT_EQ(resumed, 1);
    int interstitials = 0;
    for (const auto& call : sdk_->calls()) {
      if (call.method == "showAd" && std::get<int32_t>(call.args[0]) == 2722) ++interstitials;
    }
    EXPECT_EQ(interstitials, c.asks_for_ad ? 1 : 0);
    EXPECT_GE(static_cast<int>(sdk_->count("showAd")), banner_requests);
    EXPECT_EQ(will_show, c.will_show ? 1 : 0);
    EXPECT_EQ(log_->count("OnApplicationWillEnterForeground: will show interstitial."), c.asks_for_ad ? 1u : 0u);
  }
}

// Catches: the foreground return blind to the plugin manager's ad table (a second interstitial
// over a rewarded ad), or one held back by the banner alone.
TEST_F(ShellManagersTest, ForegroundReturnReadsTheAdTable) {
  const struct {
    const char* name;
    int ad_on_screen;
    bool asks_for_ad;
  } cases[] = {
      {"nothing on screen", -1, true},
      {"banner only", 2720, true},
      {"rewarded ad up", 2724, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    enter_scene(1);
    GlobalManager::Instance();
    if (c.ad_on_screen >= 0) {
      platform::PluginManager::Instance()->game_object().send_message("OnAdsExpanded", std::string("{\"ad_type\":") + std::to_string(c.ad_on_screen) + "}");
    }
    sdk_->clear_calls();
    platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "");
    run_frames(2);
    int interstitials = 0;
    for (const auto& call : sdk_->calls()) {
      if (call.method == "showAd" && std::get<int32_t>(call.args[0]) == 2722) ++interstitials;
    }
    EXPECT_EQ(interstitials, c.asks_for_ad ? 1 : 0);
  }
}

// Catches: a repeated module name sending another screen event, the ad asked for when not
// allowed (switch off, low scene), or asked for more than once.
TEST_F(ShellManagersTest, EnterModuleSendsOneScreenEventPerChange) {
  enter_scene(1);
  sdk_->set_answer("showAd", true);
  auto* mm = ModuleManager::Instance();
  auto screens = [&] { return calls("sendScreenEvent").size(); };
  auto interstitials = [&] {
    int n = 0;
    for (const auto& call : calls("showAd")) n += std::get<int32_t>(call.args[0]) == 2722;
    return n;
  };

  EXPECT_FALSE(mm->EnterModule("home", false));
  EXPECT_EQ(screens(), 1u);
  EXPECT_EQ(std::get<std::string>(calls("sendScreenEvent")[0].args[0]), "home");
  EXPECT_FALSE(mm->EnterModule("home", true));  // the current one: nothing at all
  EXPECT_EQ(screens(), 1u);
  EXPECT_EQ(interstitials(), 0);

  EXPECT_TRUE(mm->EnterModule("paint", true));
  EXPECT_EQ(screens(), 2u);
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(mm->currentModuleName(), "paint");

  sdk_->set_answer("showAd", false);
  EXPECT_FALSE(mm->EnterModule("slime", true));
  EXPECT_EQ(interstitials(), 2);

  // Below the banner scene index the ad is never asked for.
  platform::PluginManager::Instance()->showBannerSceneIdx = 2;
  sdk_->set_answer("showAd", true);
  EXPECT_FALSE(mm->EnterModule("home", true));
  EXPECT_EQ(screens(), 4u);
  EXPECT_EQ(interstitials(), 2);
}

// Catches: the managers missing from the scripts' view, settings written from Lua not reaching
// the C++ side, or Lua subscribers of the resume event not called.
TEST_F(ShellManagersTest, ScriptsReachBothManagers) {
  enter_scene(1);
  sdk_->set_answer("showAd", true);
  test::write_lua_bundle(data_dir_, R"(
function Main()
  local gm = GlobalManager.Instance()
  gm.resumeShowAd = false
  gm.onAppResume:Add(function() Debug.Log("resumed in Lua") end)
  local mm = ModuleManager.Instance()
  Debug.Log("entered " .. tostring(mm:EnterModule("menu")) .. " " .. tostring(mm:EnterModule("menu", true)))
end)");
  ASSERT_TRUE(LuaManager::Instance()->running());
  EXPECT_EQ(log_->count("entered false false"), 1u);
  EXPECT_FALSE(GlobalManager::Instance()->resumeShowAd);
  EXPECT_EQ(ModuleManager::Instance()->currentModuleName(), "menu");
  ASSERT_EQ(calls("sendScreenEvent").size(), 1u);

  platform::send_sdk_message("[GlobalManager]", "OnApplicationWillEnterForeground", "");
  run_frames(2);
  EXPECT_EQ(log_->count("resumed in Lua"), 1u);
  for (const auto& call : calls("showAd")) EXPECT_NE(std::get<int32_t>(call.args[0]), 2722);
}

}  // namespace
}  // namespace sprout
