// The loading page between stages, on the virtual clock: what the teardown releases and in
// which order, the bundles that survive it, the fade of the canvas's "Block", the fresh Lua
// host that the canvas's "Script" starts for the next app, and the ways the page can be let
// down by its content (no bundle, no canvas, no "Block", a canvas destroyed mid-fade).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/global_manager.h"
#include "app/loading_page_scene.h"
#include "app/main_app_loading_page.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_image.h"
#include "lua/lua_manager.h"
#include "lua/util/messenger.h"
#include "platform/plugin_manager.h"
#include "resources/asset_bundle_manager.h"
#include "resources/res_manager.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

// The loading canvas as the hub ships it: a screen-covering "Block" and the inactive
// "Script" that holds the next stage's Lua host.
std::string canvas_prefab(bool with_block = true, bool with_script = true) {
  std::string children;
  if (with_block) {
    children += R"({"name": "Block", "active": false,
      "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      "components": [{"type": "Image", "fields": {"color": "#FFFFFFFF"}}]})";
  }
  if (with_script) {
    if (!children.empty()) children += ",";
    children += R"({"name": "Script", "active": false, "components": [{"type": "LuaManager"}]})";
  }
  return R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "LoadingCanvas",
    "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    "components": [{"type": "Canvas", "fields": {"renderMode": 0, "sortingOrder": 20}}],
    "children": [)" + children + "]}]}";
}

// Every Main says which app it is and which app ran before it.
constexpr const char* kHubMain = R"(
function Main()
  Debug.Log("hub Main ran after '" .. LuaManager.PreviousApp() .. "' as " .. LuaManager.Instance():App())
end)";
constexpr const char* kPuzzleMain = R"(
function Main()
  Debug.Log("puzzle Main ran after '" .. LuaManager.PreviousApp() .. "' as " .. LuaManager.Instance():App())
end)";

class LoadingPageTest : public test::AppTest {
 protected:
  LoadingPageTest() {
    Messenger::Reset();
    add_loading_scene(engine().scenes());
    test::write_lua_bundle(data_dir_, kHubMain);
    engine::BundleWriter puzzle_lua("lua_puzzle.bundle");
    puzzle_lua.add_text_asset("Main.lua.bytes", std::string_view(kPuzzleMain));
    test::write_bundle(puzzle_lua, data("puzzle/lua/lua_puzzle.bundle"));
    write_canvas(canvas_prefab());
    for (const std::string& path : kStageBundles) write_plain_bundle(path);
  }
  ~LoadingPageTest() override { Messenger::Reset(); }

  void write_canvas(const std::string& json) {
    engine::BundleWriter writer("mainapp_loadingpage_assets.bundle");
    writer.add_prefab(MainAppLoadingPage::kCanvasAsset, json);
    test::write_bundle(writer, data(MainAppLoadingPage::kLoadingBundle));
  }
  void write_plain_bundle(const std::string& path) {
    engine::BundleWriter writer(path.substr(path.rfind('/') + 1));
    writer.add_text_asset("note", std::string_view("content of " + path));
    test::write_bundle(writer, data(path));
  }

  // Loads each bundle through the manager, as the previous stage's scripts would have.
  void load_bundles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      bool loaded = false;
      AssetBundleManager::Instance()->LoadAsset(path, [&](const auto& b) { loaded = b != nullptr; });
      ASSERT_TRUE(run_until([&] { return loaded; })) << path;
    }
  }

  void enter_loading_page() { engine().scenes().load_scene(kLoadingSceneName); }
  engine::GameObject* canvas() const { return engine::GameObject::find(MainAppLoadingPage::kCanvasName); }
  engine::UIImage* block() const {
    engine::GameObject* c = canvas();
    engine::Transform* b = c ? c->transform().find("Block") : nullptr;
    return b ? b->game_object().get_component<engine::UIImage>() : nullptr;
  }

  // The surviving four, the hub's other bundles and a sub-app's.
  const std::vector<std::string> kStageBundles = {
      "mainapp/mainapp_comm.bundle", "mainapp/mainapp_bgm1.bundle", "mainapp/mainapp_bgm2.bundle",
      "mainapp/mainapp_bgm3.bundle", "mainapp/mainapp_menu.bundle", "puzzle/puzzle_board.bundle"};
};

// Catches: a teardown step skipped or run out of order, a bundle released that the hub shares
// across stages (or one kept that belongs to the stage that ended), a fade that starts early,
// ends late or runs backwards, and a next host that runs the wrong app's Main or the old VM.
TEST_F(LoadingPageTest, RoundTripToASubAppAndBack) {
  LuaManager* hub = LuaManager::Instance();
  ASSERT_TRUE(hub->running());
  ASSERT_TRUE(log_->contains("hub Main ran after '' as mainapp"));
  load_bundles(kStageBundles);
  ResManager::Instance();
  platform::PluginManager::Instance();  // fills in the utility library's SDK switch
  GlobalManager* global = GlobalManager::Instance();
  int resumed = 0;
  global->onAppResume.subscribe([&] { ++resumed; });
  global->onInterstitialWillShow.subscribe([&] { ++resumed; });
  Messenger::MarkAsPermanent("kept");
  Messenger::AddListener("kept", [](const Messenger::Args&) {});
  Messenger::AddListener("stage", [](const Messenger::Args&) {});
  const std::shared_ptr<lua::LuaState> old_vm = hub->LuaShared();

  ASSERT_TRUE(LuaManager::SetNextApp("puzzle"));
  enter_loading_page();
  ASSERT_TRUE(run_until([&] { return canvas() != nullptr; }));

  // The teardown, step by step.
  const std::vector<std::string> steps = {"resume and interstitial listeners removed",
                                          "ads removed and ad requests forgotten", "interstitials held back",
                                          "bundles released but the hub's shared and music bundles",
                                          "assets released but the cached ones", "Lua host closed and sounds stopped",
                                          "script messages cleared"};
  int at = 0;
  for (const std::string& step : steps) {
    int found = log_->find("MainAppLoadingPage>>" + step, at);
    EXPECT_GE(found, at) << "step out of order or missing: " << step;
    at = std::max(at, found);
  }
  global->onAppResume.invoke();
  global->onInterstitialWillShow.invoke();
  EXPECT_EQ(resumed, 0);
  ASSERT_EQ(calls("setCanShowAd").size(), 1u);
  EXPECT_EQ(calls("setCanShowAd")[0].args, (std::vector<platform::JavaArg>{false}));
  EXPECT_FALSE(old_vm->is_open());
  EXPECT_TRUE(Messenger::HasEventListener("kept"));
  EXPECT_FALSE(Messenger::HasEventListener("stage"));

  std::vector<std::string> loaded = AssetBundleManager::Instance()->LoadedPaths();
  std::sort(loaded.begin(), loaded.end());
  std::vector<std::string> expected = MainAppLoadingPage::SurvivingBundles();
  expected.push_back(MainAppLoadingPage::kLoadingBundle);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(loaded, expected);

  // The fade: opaque for the delay, then down to 0 over the fade, never back up.
  ASSERT_NE(block(), nullptr);
  EXPECT_TRUE(block()->game_object().active_self());
  const double shown = engine().time().time;
  float last = block()->color().a;
  EXPECT_FLOAT_EQ(last, 1.0f);
  engine::GameObject* script = &canvas()->transform().find("Script")->game_object();
  while (engine().time().time - shown < MainAppLoadingPage::kFadeDelay + MainAppLoadingPage::kFadeSeconds + 0.1) {
    run_frames(1);
    engine::UIImage* image = block();
    ASSERT_NE(image, nullptr);
    const double t = engine().time().time - shown;
    const float a = image->color().a;
    if (t < MainAppLoadingPage::kFadeDelay - 0.02) {
      EXPECT_FLOAT_EQ(a, 1.0f) << "at " << t;
    }
    EXPECT_LE(a, last) << "at " << t;
    if (t > MainAppLoadingPage::kFadeDelay + 0.05 && t < MainAppLoadingPage::kFadeDelay + MainAppLoadingPage::kFadeSeconds - 0.05) {
      EXPECT_GT(a, 0.0f) << "at " << t;
      EXPECT_LT(a, 1.0f) << "at " << t;
      EXPECT_FALSE(script->active_self()) << "the next stage started before the fade ended, at " << t;
    }
    last = a;
  }
  EXPECT_FLOAT_EQ(block()->color().a, 0.0f);
  EXPECT_FALSE(block()->raycast_target());
  EXPECT_TRUE(script->active_self());
  EXPECT_TRUE(log_->contains("MainAppLoadingPage>>unused assets unloaded: "));

  // The new host runs the sub-app.
  LuaManager* next = LuaManager::Live();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->running());
  EXPECT_EQ(next->App(), "puzzle");
  EXPECT_NE(next->LuaShared(), old_vm);
  EXPECT_TRUE(log_->contains("puzzle Main ran after 'mainapp' as puzzle"));
  // The content may drop the canvas once the stage runs; the host it started stays.
  canvas()->destroy();
  run_frames(2);
  ASSERT_EQ(LuaManager::Live(), next);
  EXPECT_TRUE(next->running());

  // And back to the hub, started from the sub-app's scripts.
  ASSERT_TRUE(next->DoLuaString(R"(LuaManager.SetNextApp("mainapp") SceneManager.LoadScene("Loading"))", "back"));
  ASSERT_TRUE(run_until([&] { return log_->contains("hub Main ran after 'puzzle' as mainapp"); }));
  EXPECT_EQ(LuaManager::Live()->App(), "mainapp");
}

// Catches: a page that fails when the managers it releases were never made, or that skips the
// canvas then.
TEST_F(LoadingPageTest, NothingToReleaseStillShowsTheCanvas) {
  ASSERT_FALSE(LuaManager::IsInited());
  ASSERT_FALSE(ResManager::IsInited());
  ASSERT_FALSE(GlobalManager::IsInited());
  enter_loading_page();
  ASSERT_TRUE(run_until([&] { return LuaManager::IsInited(); }));
  EXPECT_NE(canvas(), nullptr);
  EXPECT_FALSE(log_->contains("MainAppLoadingPage>>Lua host closed"));
  EXPECT_FALSE(log_->contains("MainAppLoadingPage>>assets released"));
  EXPECT_TRUE(log_->contains("hub Main ran after '' as mainapp"));
  EXPECT_FALSE(ResManager::IsInited());
}

// Catches: content that lets the page down leaving the app with a closed host and nothing to
// go on, instead of the next stage's host started anyway; and a missing "Block" stalling the
// stage instead of starting it without the fade.
TEST_F(LoadingPageTest, BrokenContentStillStartsTheNextHost) {
  struct Case {
    const char* what;
    std::function<void()> content;
    const char* logged;
    bool canvas_shown;
  };
  const std::vector<Case> cases = {
      {"no loading bundle", [this] { std::filesystem::remove(data(MainAppLoadingPage::kLoadingBundle)); },
       "did not load; starting the next stage's Lua host directly", false},
      {"no canvas in the bundle",
       [this] {
         engine::BundleWriter writer("mainapp_loadingpage_assets.bundle");
         writer.add_text_asset("readme", std::string_view("no canvas"));
         test::write_bundle(writer, data(MainAppLoadingPage::kLoadingBundle));
       },
       "no \"LoadingCanvas\" in mainapp/mainapp_loadingpage_assets.bundle; starting", false},
      {"no Block", [this] { write_canvas(canvas_prefab(false, true)); },
       "has no \"Block\" image; the next stage starts without the fade", true},
      {"no Script", [this] { write_canvas(canvas_prefab(true, false)); },
       "has no \"Script\" child; starting the next stage's Lua host directly", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    add_loading_scene(engine().scenes());
    log_->clear();
    c.content();
    LuaManager::Instance();
    ASSERT_TRUE(log_->contains("hub Main ran after"));
    log_->clear();
    enter_loading_page();
    ASSERT_TRUE(run_until([&] { return log_->contains("hub Main ran after 'mainapp'"); }, 120));
    EXPECT_TRUE(log_->contains(c.logged));
    EXPECT_EQ(canvas() != nullptr, c.canvas_shown);
    EXPECT_TRUE(LuaManager::Live()->running());
  }
}

// Catches: a canvas destroyed by content during the fade still having its "Script" activated
// (on a destroyed object) or the fade's end failing.
TEST_F(LoadingPageTest, CanvasDestroyedDuringTheFade) {
  enter_loading_page();
  ASSERT_TRUE(run_until([&] { return canvas() != nullptr; }));
  run_frames(10);  // into the fade
  canvas()->destroy();
  log_->clear();
  run_frames(60);
  EXPECT_FALSE(LuaManager::IsInited());
  EXPECT_EQ(log_->find("rror"), -1);
}

}  // namespace
}  // namespace sprout
