#include "app/main_app_launch_controller.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_services.h"
#include "app/launch_settings.h"
#include "config/app_const.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/prefab.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text.h"
#include "lua/lua_manager.h"
#include "platform/plugin_manager.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

using Phase = MainAppLaunchController::Phase;
using Pass = test::ScriptedUpdater::Pass;

class LaunchSequenceTest : public test::AppTest {
 protected:
  LaunchSequenceTest() { prepare(); }

  // Fresh engine, updater and installed content; `tweak` edits the engine options.
  void prepare(const std::function<void(engine::EngineOptions&)>& tweak = {}) {
    updater_.reset();
    played_.clear();
    sdk_->clear_calls();
    log_->clear();
    restart(tweak);
    updater_ = std::make_unique<test::ScriptedUpdater>(engine());
    set_launch_updater(updater_.get());
    app_services().pick_music = [this] { return track_; };
    app_services().play_background_music = [this](std::shared_ptr<engine::AudioClip> clip) {
      played_.push_back(clip);
    };
    test::write_lua_bundle(data_dir_, "function Main() MainRan = true end");
    test::write_music_bundle(data_dir_, 1);
    test::write_music_bundle(data_dir_, 2);
    test::write_launch_bundle(data_dir_);
  }

  // Creates the launch screen's content as the launch page does.
  void create_launch() {
    auto bundle = engine::AssetBundle::load_from_file(data("mainapp/mainapp_launchpage_assets.bundle"));
    ASSERT_TRUE(bundle);
    auto prefab = bundle->load_prefab("Launch");
    ASSERT_TRUE(prefab);
    launch_ = engine::Ref<engine::GameObject>(prefab->instantiate());
    ASSERT_TRUE(launch_);
    controller_ = launch_->get_component<MainAppLaunchController>();
    ASSERT_NE(controller_, nullptr);
  }

  bool finished() const { return controller_ && controller_->phase() == Phase::Finished; }
  void run_to_finish() {
    ASSERT_TRUE(run_until([this] { return finished(); }, 3000));
    run_frames(60);  // the bar settles
  }
  engine::GameObject* lua_com() const { return controller_->luaCom.get(); }

  std::unique_ptr<test::ScriptedUpdater> updater_;
  int track_ = 1;
  std::vector<std::shared_ptr<engine::AudioClip>> played_;
  engine::Ref<engine::GameObject> launch_;
  MainAppLaunchController* controller_ = nullptr;
};

// Catches: stopping after the first pass that downloaded files, or going on after the pass
// that found nothing; the Lua host not started, or the finish event sent more than once.
TEST_F(LaunchSequenceTest, RepeatsTheUpdateUntilAPassFindsNothing) {
  updater_->passes = {Pass::Download, Pass::Download, Pass::NoUpdate};
  create_launch();
  ASSERT_FALSE(lua_com()->active_self());
  run_to_finish();

  EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 3);
  EXPECT_EQ(controller_->update_passes(), 3);
  EXPECT_EQ(updater_->count("CancelDownload"), 0);
  EXPECT_TRUE(lua_com()->active_self());
  ASSERT_TRUE(LuaManager::IsInited());
  EXPECT_TRUE(LuaManager::Live()->running());
  EXPECT_EQ(events_named("home_loading_finish"), 1);
  auto last = sdk_->last("sendEventByMap");
  ASSERT_NE(last, nullptr);
  auto params = std::get<platform::JavaStringMap>(last->args[1]);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].first, "time_spent");
  EXPECT_EQ(params[0].second, std::to_string(controller_->finish_time_spent()));
  // The finished launch leaves no callback on the updater.
  EXPECT_FALSE(updater_->callbacks().OnProgress);
  EXPECT_FALSE(updater_->callbacks().OnComplete);
  EXPECT_FALSE(updater_->callbacks().OnNoUpdate);
  EXPECT_FALSE(updater_->callbacks().OnFail);
  EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
  EXPECT_EQ(controller_->loadingProgressText->text(), "80%");

  // Log lines of the sequence, in order.
  int at = 0;
  for (const char* line : {"Copy Sub Finish", "AddNetworkCheckCallBack", "Network is OK", "MainAppLauch 更新完成"}) {
    at = log_->find(line, at);
    EXPECT_GE(at, 0) << line;
  }
  EXPECT_EQ(log_->count("MainAppLauch 更新失败"), 0u);
  EXPECT_TRUE(AppConst::UpdateMode);
}

// Catches: an update started without the internet, a log that never says there is none, the
// finish event sent twice, or the sub-app callbacks left on the updater, where a later completion (a sub-app download the
// scripts start) would run the launch again: a second handshake, an update during play and a
// second finish event.
TEST_F(LaunchSequenceTest, WithoutInternetTheScriptsStartOnInstalledContent) {
  prepare([](engine::EngineOptions& o) { o.profile.reachability = engine::NetworkReachability::NotReachable; });
  create_launch();
  run_to_finish();
  run_frames(120);
  EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 0);
  EXPECT_EQ(events_named("home_loading_finish"), 1);
  EXPECT_TRUE(lua_com()->active_self());
  EXPECT_FLOAT_EQ(controller_->targetProgress(), 0.8f);
  EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
  EXPECT_FALSE(updater_->callbacks().OnComplete);
  EXPECT_FALSE(updater_->callbacks().OnProgress);
  // The log says right after "Network is OK" that there is no internet, not only the story.
  const int answered = log_->find("Network is OK");
  ASSERT_GE(answered, 0);
  EXPECT_EQ(log_->find("the internet is not reachable; starting the scripts without updating", answered),
            answered + 1);

  updater_->callbacks().complete("paint");
  updater_->callbacks().progress(0.1f);
  run_frames(120);
  EXPECT_EQ(log_->count("AddNetworkCheckCallBack"), 1u);
  EXPECT_EQ(sdk_->count("engineIsReady"), 1u);
  EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 0);
  EXPECT_EQ(events_named("home_loading_finish"), 1);
  EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
}

// Catches: a launch that waits for ever when the SDK's handshake fails or never answers, an
// update started after the limit, or a late answer running the launch a second time.
TEST_F(LaunchSequenceTest, ASilentOrFailingSdkEndsTheWaitAfterTheLimit) {
  struct Case {
    const char* name;
    bool throws;
  } cases[] = {{"silent", false}, {"failing", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    launch_settings().networkAnswerSeconds = 3.0;
    sdk_->set_builtin_messages(false);
    if (c.throws) sdk_->set_throw("engineIsReady", "java.lang.IllegalStateException: no activity");
    create_launch();
    ASSERT_TRUE(run_until([this] { return controller_->phase() == Phase::WaitingForNetwork; }, 3000));
    engine().run_seconds(2.5);
    EXPECT_EQ(controller_->phase(), Phase::WaitingForNetwork);
    EXPECT_FALSE(lua_com()->active_self());
    engine().run_seconds(1.0);
    run_to_finish();
    EXPECT_TRUE(lua_com()->active_self());
    EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 0);
    EXPECT_EQ(events_named("home_loading_finish"), 1);
    EXPECT_EQ(log_->count("no network answer from the SDK within 3 s"), 1u);
    EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);

    // The answer arrives after all: nothing more happens.
    sdk_->send(platform::PluginManager::kObjectName, "OnNetworkIsReady", "");
    run_frames(120);
    EXPECT_EQ(log_->count("Network is OK"), 0u);
    EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 0);
    EXPECT_EQ(events_named("home_loading_finish"), 1);
  }
}

// Catches: an update that loops for ever when each pass downloads files again without
// changing what is installed, or when the server keeps changing its list; the scripts must
// start and the log must say why the update stopped.
TEST_F(LaunchSequenceTest, UpdatePassesStopWithoutProgressOrAtTheLimit) {
  struct Case {
    const char* name;
    std::vector<Pass> passes;
    int limit;
    int expected_passes;
    const char* why;
  } cases[] = {
      {"the same files again", {Pass::Download, Pass::SameFiles}, 10, 2, "pass 2 left the installed content as it was"},
      {"the same files from the start", {Pass::SameFiles}, 10, 2, "pass 2 left the installed content as it was"},
      {"new files every pass", {Pass::Download}, 4, 4, "stopped after 4 update passes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    launch_settings().maxUpdatePasses = c.limit;
    updater_->passes = c.passes;
    create_launch();
    run_to_finish();
    run_frames(120);
    EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), c.expected_passes);
    EXPECT_EQ(controller_->update_passes(), c.expected_passes);
    EXPECT_TRUE(lua_com()->active_self());
    EXPECT_EQ(events_named("home_loading_finish"), 1);
    EXPECT_EQ(log_->count(c.why), 1u);
    EXPECT_EQ(log_->count("MainAppLauch 更新失败"), 0u);
    EXPECT_FALSE(updater_->callbacks().OnComplete);
    EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
  }
}

// Catches: a failed update that keeps downloading, fires the trailing completion into a new
// pass, or leaves the scripts waiting.
TEST_F(LaunchSequenceTest, AFailedUpdateCancelsAndStartsTheScripts) {
  for (Pass fail : {Pass::ProbeFail, Pass::ListFail}) {
    SCOPED_TRACE(static_cast<int>(fail));
    prepare();
    updater_->passes = {fail, Pass::Download};
    create_launch();
    run_to_finish();
    run_frames(60);
    EXPECT_EQ(updater_->count("UpdateGame mainapp -1"), 1);
    EXPECT_EQ(updater_->count("CancelDownload"), 1);
    EXPECT_EQ(events_named("home_loading_finish"), 1);
    EXPECT_TRUE(lua_com()->active_self());
    EXPECT_EQ(log_->count("MainAppLauch 更新失败"), 1u);
    EXPECT_FALSE(updater_->callbacks().OnComplete);
    EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
  }
}

// Catches: a bar that goes back when a later phase reports low fractions, labels rewritten
// without a move, or phase ranges mixed up (sub-apps 0.2..0.4, update 0.2..0.8).
TEST_F(LaunchSequenceTest, TheBarOnlyMovesForward) {
  updater_->sub_app_progress = {0.5f, 1.0f};
  updater_->update_progress = {0.0f, 0.25f, 0.5f, 1.0f};
  updater_->passes = {Pass::Download, Pass::NoUpdate};
  create_launch();
  run_frames(1);
  float last = controller_->progress();
  std::string label = controller_->loadingProgressText->text();
  int label_changes = 0;
  float max_target_sub = 0;
  for (int i = 0; i < 3000 && !finished(); ++i) {
    run_frames(1);
    EXPECT_GE(controller_->progress(), last);
    if (controller_->phase() == Phase::InstallingSubApps) max_target_sub = std::max(max_target_sub, controller_->targetProgress());
    std::string now = controller_->loadingProgressText->text();
    if (now != label) {
      ++label_changes;
      EXPECT_GT(controller_->progress(), last) << "label rewritten without a move";
    }
    EXPECT_EQ(now, std::to_string(static_cast<int>(controller_->progress() * 100)) + "%");
    label = now;
    last = controller_->progress();
  }
  ASSERT_TRUE(finished());
  EXPECT_FLOAT_EQ(max_target_sub, 0.4f);
  EXPECT_GT(label_changes, 5);
  run_frames(60);
  EXPECT_FLOAT_EQ(controller_->progress(), 0.8f);
}

// Catches: the ratio test reversed or at the wrong threshold, or applied to the wrong scaler.
TEST_F(LaunchSequenceTest, LongScreensSwitchTheReferenceResolution) {
  struct Case {
    int w, h;
    glm::vec2 expected;
  };
  const Case cases[] = {{1080, 2160, {720, 1280}}, {1080, 2100, {1280, 720}}, {1280, 720, {1280, 720}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    prepare([&](engine::EngineOptions& o) {
      o.profile.screen_width = c.w;
      o.profile.screen_height = c.h;
    });
    create_launch();
    run_frames(2);
    auto* scaler = launch_->get_component<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->reference_resolution(), c.expected);
  }
}

// Catches: the bar not faded in from 0, its label left hidden, the music bundle of another
// track, or a missing music bundle holding the launch up.
TEST_F(LaunchSequenceTest, FadesTheBarInAndStartsOneOfThreeTracks) {
  track_ = 2;
  create_launch();
  auto* group = controller_->loadingBarGroup.get();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->game_object().active_self());
  run_frames(2);
  EXPECT_TRUE(group->game_object().active_self());
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_TRUE(controller_->loadingProgressText->game_object().active_self());
  run_frames(40);  // 0.1 s wait + 0.25 s fade, and the music bundle's load
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  ASSERT_EQ(played_.size(), 1u);
  ASSERT_TRUE(played_[0]);

  prepare();
  track_ = 3;  // no such bundle: silent, and nothing else changes
  create_launch();
  run_to_finish();
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(events_named("home_loading_finish"), 1);
}

// Catches: DebugMode not taken from the SDK's test-mode answer when the server flows are
// switched on.
TEST_F(LaunchSequenceTest, DebugModeFollowsTheSdk) {
  for (bool test_mode : {false, true}) {
    prepare();
    sdk_->set_answer("isDebug", test_mode);
    AppConst::DebugMode = !test_mode;
    create_launch();
    run_to_finish();
    EXPECT_EQ(AppConst::DebugMode, test_mode);
  }
}

}  // namespace
}  // namespace sprout
