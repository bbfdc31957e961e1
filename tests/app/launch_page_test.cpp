#include "app/main_app_launch_page_manager.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/build_settings.h"
#include "config/app_const.h"
#include "config/player_prefs.h"
#include "app/global_manager.h"
#include "app/launch_page_scene.h"
#include "app/launch_settings.h"
#include "app/link_image_text_ex.h"
#include "app/main_app_launch_controller.h"
#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/update/content_settings.h"
#include "engine/io/file_util.h"
#include "engine/io/preferences.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "lua/lua_manager.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

class LaunchPageTest : public test::AppTest {
 protected:
  LaunchPageTest() { prepare(); }

  void prepare(const std::function<void(engine::EngineOptions&)>& tweak = {}) {
    updater_.reset();
    sdk_->clear_calls();
    log_->clear();
    restart(tweak);
    updater_ = std::make_unique<test::ScriptedUpdater>(engine());
    updater_->passes = {test::ScriptedUpdater::Pass::NoUpdate};
    set_launch_updater(updater_.get());
    auto& s = launch_settings();
    s.termsOfUseUrl = "https://terms.example/android";
    s.termsOfUseUrlIos = "https://terms.example/ios";
    s.privacyUrl = "https://privacy.example/android";
    s.privacyUrlIos = "https://privacy.example/ios";
  }

  // Loads the launch page as the first scene and lets it start.
  void open_page() {
    add_launch_page_scene(engine().scenes());
    engine().scenes().load_scene(0);
    run_frames(1);
    page_ = engine::GameObject::find("LaunchPage")->get_component<MainAppLaunchPageManager>();
    ASSERT_NE(page_, nullptr);
  }

  std::vector<std::string> opened_urls() const {
    std::vector<std::string> out;
    for (const auto& c : calls("openUrlInAPP")) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }

  std::unique_ptr<test::ScriptedUpdater> updater_;
  MainAppLaunchPageManager* page_ = nullptr;
};

// Catches: the wrong page for a link index or platform, another index opening something, or
// the log lines missing.
TEST_F(LaunchPageTest, LinksOpenThePagesOfTheRunningPlatform) {
  struct Case {
    engine::RuntimePlatform platform;
    const char* terms;
    const char* privacy;
  };
  const Case cases[] = {
      {engine::RuntimePlatform::Android, "https://terms.example/android", "https://privacy.example/android"},
      {engine::RuntimePlatform::IPhonePlayer, "https://terms.example/ios", "https://privacy.example/ios"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::platform_name(c.platform));
    prepare([&](engine::EngineOptions& o) { o.profile.platform = c.platform; });
    open_page();
    page_->LinkTouchCall("1");
    page_->OnClickPrivacyUrl();
    page_->LinkTouchCall("3");
    page_->LinkTouchCall("");
    EXPECT_EQ(opened_urls(), (std::vector<std::string>{c.terms, c.privacy}));
    EXPECT_EQ(log_->count("touch terms"), 1u);
    EXPECT_EQ(log_->count("touch privacy"), 1u);
  }
}

// Catches: taps on the consent line not reaching LinkTouchCall (the callback registration),
// or reaching it with the wrong id.
TEST_F(LaunchPageTest, TappingTheConsentLineOpensTheTappedPage) {
  open_page();
  run_frames(2);
  auto* line = page_->_link.get();
  ASSERT_NE(line, nullptr);
  auto privacy = line->link_boxes(1);
  ASSERT_FALSE(privacy.empty());
  const engine::Rect& box = privacy[privacy.size() / 2];
  glm::vec3 world = line->transform().transform_point({box.x + box.width / 2, box.y + box.height / 2, 0.0f});
  auto timeline = std::make_shared<engine::InputTimeline>();
  timeline->tap(0, {world.x, world.y});
  engine::InputSystem::current().add_source(timeline);
  run_frames(4);
  EXPECT_EQ(opened_urls(), (std::vector<std::string>{"https://privacy.example/android"}));
}

// Catches: the Chinese page not chosen for every Chinese language name, or chosen for others.
TEST_F(LaunchPageTest, ChineseDevicesGetTheChinesePage) {
  const std::pair<const char*, bool> cases[] = {
      {"ChineseSimplified", true}, {"ChineseTraditional", true}, {"Chinese", true}, {"English", false}, {"Japanese", false}};
  for (auto [language, chinese] : cases) {
    SCOPED_TRACE(language);
    prepare([&](engine::EngineOptions& o) { o.profile.system_language = language; });
    open_page();
    run_until([&] { return updater_->count("InitGame") == 1; });  // after the packaged settings
    auto* variants = page_->_linkTrans.get();
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->transform().find("cn")->game_object().active_self(), chinese);
    EXPECT_EQ(variants->transform().find("en")->game_object().active_self(), !chinese);
    EXPECT_EQ(page_->_link->link_text(), chinese ? MainAppLaunchPageManager::kChineseConsent : kEnglishConsent);
    EXPECT_EQ(page_->_link->links().size(), 2u);
  }
}

// Catches: a missing config.json stopping the installation, or a present one not loaded.
TEST_F(LaunchPageTest, ReadsTheConfigurationThenStartsTheInstallation) {
  open_page();
  run_until([&] { return updater_->count("InitGame") == 1; });
  EXPECT_EQ(AppConst::wrapVersion(), 0);

  prepare();
  test::write_text(assets("config.json"), R"({"wrapVersion": 7, "resVersion": 3})");
  open_page();
  run_until([&] { return updater_->count("InitGame") == 1; });
  EXPECT_EQ(AppConst::wrapVersion(), 7);
  EXPECT_EQ(AppConst::resVersion(), 3);
}

// Catches: the SDK asked for its test mode before the plugin manager exists (the answer then
// defaults to true), so a device not in test mode gets wrapVersion 0 from a prelaunch config.
TEST_F(LaunchPageTest, PrelaunchFollowsTheSdksTestModeOnDevices) {
  struct Case {
    bool test_mode;
    bool prelaunch;
    int wrap;
  } cases[] = {{false, true, 4}, {true, true, 0}, {true, false, 4}, {false, false, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("test mode ") + (c.test_mode ? "on" : "off") + ", prelaunch " +
                 (c.prelaunch ? "on" : "off"));
    prepare();
    sdk_->set_answer("isDebug", c.test_mode);
    test::write_text(assets("config.json"), std::string(R"({"wrapVersion": 4, "prelaunch": )") +
                                                (c.prelaunch ? "true" : "false") + "}");
    open_page();
    run_until([&] { return updater_->count("InitGame") == 1; });
    EXPECT_EQ(AppConst::wrapVersion(), c.wrap);
  }
}

// Catches: no exception reporter made at launch, so no logged exception ever reaches the SDK.
TEST_F(LaunchPageTest, TheLaunchStartsTheExceptionReporter) {
  sdk_->set_answer("isDebug", false);
  open_page();
  run_until([&] { return updater_->count("InitGame") == 1; });
  run_frames(2);
  engine::Log::exception("LuaException: Main.lua:3: attempt to call a nil value", "Main.lua:3");
  EXPECT_EQ(sdk_->count("recordEngineException"), 1u);
  EXPECT_EQ(events_named("exception"), 1);
  // The launch scene opened again keeps one reporter, and it survived the scene change.
  sdk_->clear_calls();
  engine().scenes().load_scene(0);
  run_frames(5);
  engine::Log::exception("LuaException: other", "Other.lua:1");
  EXPECT_EQ(sdk_->count("recordEngineException"), 1u);
}

// Catches: a damaged or missing packaged "config.json" on a device that runs newer content
// lowering resVersion to 0, so the packaged content is installed over the newer one, and a
// missing file passing without a word. A fresh device still installs.
TEST_F(LaunchPageTest, ABadPackagedConfigurationKeepsTheInstalledContent) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no file
    bool installed;
    bool copies;
    const char* error;
  } cases[] = {
      {"broken", R"({"wrapVersion": 2, )", true, false, "config.json is not usable"},
      {"empty", "", true, false, "config.json is not usable"},
      {"not an object", "[2, 2]", true, false, "config.json is not usable"},
      {"missing", nullptr, true, false, "no packaged config.json"},
      {"missing on a fresh device", nullptr, false, true, "no packaged config.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data_dir_);  // before the engine reads its preferences
    std::filesystem::create_directories(data_dir_);
    prepare();
    set_launch_updater(nullptr);  // the real installer decides whether to install
    test::package_main_app(assets_dir_, "function Main() end", R"({"wrapVersion": 1, "resVersion": 1})");
    std::filesystem::remove(assets("config.json"));
    if (c.config) test::write_text(assets("config.json"), c.config);
    if (c.installed) {
      // Content version 2, installed by a newer package or update.
      test::write_text(data("mainapp.txt"), "mainappraw/about.txt|0123456789abcdef0123456789abcdef\n");
      test::write_text(data("mainappraw/about.txt"), "version 2");
      player_prefs().set_int(kMiniVersionKey, 2);
      ASSERT_TRUE(player_prefs().save());
    }
    open_page();
    ASSERT_TRUE(run_until_io([&] { return log_->find("======Enter Game========") >= 0; }, 30));
    EXPECT_EQ(log_->count("CopyFile: ") > 0, c.copies);
    EXPECT_EQ(log_->count(c.error), 1u);
    if (c.installed) {
      EXPECT_EQ(engine::read_text(data("mainappraw/about.txt")).value_or(""), "version 2");
      EXPECT_EQ(AppConst::resVersion(), 2);
      EXPECT_EQ(player_prefs().get_int(kMiniVersionKey, 0), 2);
    } else {
      EXPECT_EQ(engine::read_text(data("mainappraw/about.txt")).value_or(""), "Sprout sample content");
    }
  }
}

// Catches: a failed packaged installation (no "mainapp.txt" in the package, a package that
// would not extract) leaving the child on the launch page for ever, or entering the game twice
// when the failure is followed by a completion.
TEST_F(LaunchPageTest, AFailedInstallationGoesOnWithTheInstalledContent) {
  for (auto install : {test::ScriptedUpdater::Install::Fail, test::ScriptedUpdater::Install::FailThenComplete}) {
    SCOPED_TRACE(static_cast<int>(install));
    prepare();
    updater_->install = install;
    test::write_launch_bundle(data_dir_);
    open_page();
    ASSERT_TRUE(run_until([&] { return MainAppLaunchController::Current() != nullptr; }));
    EXPECT_EQ(log_->count("the packaged content could not be installed"), 1u);
    run_until([&] { return MainAppLaunchController::Current()->phase() == MainAppLaunchController::Phase::Finished; },
              3000);
    EXPECT_EQ(log_->count("======Enter Game========"), 1u);
    EXPECT_EQ(events_named("home_loading_finish"), 1);
    EXPECT_FALSE(updater_->callbacks().OnFail);
  }
}

// Catches: the build's page addresses, servers, downloads per frame or list key not taken from
// build.json, the command line's servers overridden by it, or a damaged file changing anything.
TEST_F(LaunchPageTest, BuildSettingsComeFromThePackage) {
  struct Case {
    const char* name;
    const char* build_json;
    bool keep_servers;
    const char* terms;
    std::vector<std::string> servers;
    int starts_per_frame = 1;
    bool list_key = false;
    int64_t list_max_age = 0;
  };
  const std::vector<std::string> defaults = default_content_settings().server_urls;
  const Case cases[] = {
      {"addresses and servers",
       R"({"servers": ["https://a.example", "https://b.example/"], "termsUrl": {"ios": "", "other": "https://t.example/"}})",
       false, "https://t.example/", {"https://a.example/", "https://b.example/"}},
      {"downloads per frame", R"({"downloadStartsPerFrame": 10})", false, "https://terms.example/android", defaults,
       10},
      {"downloads per frame out of range", R"({"downloadStartsPerFrame": 11, "termsUrl": "https://t.example/"})", false,
       "https://terms.example/android", defaults},
      {"list key", R"({"listPublicKey": "RWQT+L6a+ApptesEwuOAGkEaev/qYnY93Tgx1TsAtZCTG6nCRpP5Y8zg", "listMaxAgeDays": 2})",
       false, "https://terms.example/android", defaults, 1, true, 2 * 86400},
      {"list key damaged", R"({"listPublicKey": "RWQT+L6a", "termsUrl": "https://t.example/"})", false,
       "https://terms.example/android", defaults},
      {"one address for every platform", R"({"termsUrl": "https://all.example/terms"})", false,
       "https://all.example/terms", defaults},
      {"command line servers stay", R"({"servers": ["https://a.example/"]})", true, "https://terms.example/android",
       defaults},
      {"damaged", R"({"servers": "https://a.example/", "termsUrl": {"other": "https://t.example/"}})", false,
       "https://terms.example/android", defaults},
      {"no file", nullptr, false, "https://terms.example/android", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    reset_content_settings();
    keep_server_urls(c.keep_servers);
    std::filesystem::remove(assets("build.json"));
    if (c.build_json) test::write_text(assets("build.json"), c.build_json);
    open_page();
    run_until([&] { return updater_->count("InitGame") == 1; });
    keep_server_urls(false);
    page_->LinkTouchCall("1");
    EXPECT_EQ(opened_urls(), (std::vector<std::string>{c.terms}));
    EXPECT_EQ(content_settings().server_urls, c.servers);
    EXPECT_EQ(content_settings().download_starts_per_frame, c.starts_per_frame);
    EXPECT_EQ(content_settings().list_public_key.has_value(), c.list_key);
    EXPECT_EQ(content_settings().list_max_age_seconds, c.list_max_age);
    const bool refused = std::string(c.name).ends_with("damaged") || std::string(c.name).ends_with("out of range");
    EXPECT_EQ(log_->count("MainAppLaunchPageManager>>build.json"), refused ? 1u : 0u);
  }
}

// Catches: the launch content not created once the installation completes, a running Lua host
// or resume listeners surviving into the launch, or the page's completion callback left set
// (the launch controller's sub-app completion would then enter the game again).
TEST_F(LaunchPageTest, EnteringTheGameReplacesTheStage) {
  test::write_launch_bundle(data_dir_);
  engine::GameObject* old_host = engine::GameObject::create("OldHost");
  old_host->add_component<LuaManager>();
  ASSERT_TRUE(LuaManager::IsInited());
  engine::Ref<engine::GameObject> old_ref(old_host);
  int resumed = 0;
  GlobalManager::Instance()->onAppResume.subscribe([&] { ++resumed; });

  open_page();
  run_until([&] { return MainAppLaunchController::Current() != nullptr; });
  EXPECT_GE(log_->find("======Enter Game========"), 0);
  EXPECT_FALSE(old_ref);
  EXPECT_TRUE(GlobalManager::Instance()->onAppResume.empty());
  EXPECT_NE(engine::GameObject::find("Launch"), nullptr);
  run_until([&] { return MainAppLaunchController::Current()->phase() == MainAppLaunchController::Phase::Finished; }, 3000);
  EXPECT_EQ(log_->count("======Enter Game========"), 1u);
  EXPECT_EQ(events_named("home_loading_finish"), 1);
}

// Catches: a missing launch bundle or asset taking the page down or half-building the stage.
TEST_F(LaunchPageTest, MissingLaunchContentLeavesThePage) {
  for (bool bundle_without_asset : {false, true}) {
    SCOPED_TRACE(bundle_without_asset);
    prepare();
    if (bundle_without_asset) test::write_launch_bundle(data_dir_, {{"Other", test::launch_prefab_json()}});
    open_page();
    run_until([&] { return log_->find("======Enter Game========") >= 0; });
    run_frames(10);
    EXPECT_EQ(engine::GameObject::find("Launch"), nullptr);
    EXPECT_EQ(MainAppLaunchController::Current(), nullptr);
    EXPECT_NE(engine::GameObject::find("LaunchPage"), nullptr);
  }
}

}  // namespace
}  // namespace sprout
