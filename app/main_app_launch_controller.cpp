// The launch sequence. Every callback handed to the updater or the plugin manager holds the
// controller through a Ref, so a launch screen destroyed mid-way leaves callbacks that do
// nothing instead of dangling ones.
#include "app/main_app_launch_controller.h"

#include <cstdio>

#include "app/app_services.h"
#include "app/launch_settings.h"
#include "app/launch_updater.h"
#include "config/app_const.h"
#include "content/content_layout.h"
#include "content/content_callbacks.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "lua/util/string_map.h"
#include "platform/analytics_sdk_script.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"
#include "resources/asset_bundle_manager.h"

namespace sprout {
namespace {

// Taller than this (height over width) and the launch screen is laid out for a long phone.
constexpr float kLongScreenRatio = 1.95f;

// "3" for 3.0, "2.5" for 2.5.
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

using Self = engine::Ref<MainAppLaunchController>;

void play_track(int n) {
  std::string path = "mainapp/mainapp_bgm" + std::to_string(n) + ".bundle";
  std::string clip = "bgm" + std::to_string(n);
  AssetBundleManager::Instance()->LoadAsset(path, [clip](const std::shared_ptr<engine::AssetBundle>& bundle) {
    if (!bundle) return;
    auto audio = bundle->load_audio_clip(clip);
    if (audio && app_services().play_background_music) app_services().play_background_music(audio);
  });
}

}  // namespace

const char* MainAppLaunchController::phase_name(Phase phase) {
  switch (phase) {
    case Phase::Starting:
      return "starting";
    case Phase::InstallingSubApps:
      return "installing packaged sub-apps";
    case Phase::WaitingForNetwork:
      return "waiting for the network answer";
    case Phase::Updating:
      return "updating the main app";
    case Phase::Finished:
      return "finished";
  }
  return "?";
}

MainAppLaunchController* MainAppLaunchController::Current() { return current_.get(); }

void MainAppLaunchController::start() {
  current_ = Self(this);
  start_task(launch());
}

void MainAppLaunchController::update() {
  if (bar_.step(static_cast<float>(engine::time().delta_time))) apply_bar();
}

void MainAppLaunchController::apply_bar() {
  if (auto* label = loadingProgressText.get()) label->set_text(LaunchProgress::label(bar_.progress));
  if (auto* image = loadingBarImage.get()) image->set_fill_amount(bar_.progress);
}

void MainAppLaunchController::SetProgress(float target, float seconds) { bar_.SetProgress(target, seconds); }

engine::Task MainAppLaunchController::launch() {
  // 1. The canvas takes its events through the main camera; the bar starts invisible.
  engine::Canvas* canvas = game_object().get_component_in_parent<engine::Canvas>();
  if (!canvas) canvas = game_object().get_component_in_children<engine::Canvas>(true);
  if (canvas) canvas->set_world_camera(engine::Camera::main());
  if (auto* group = loadingBarGroup.get()) {
    group->game_object().set_active(true);
    group->set_alpha(0.0f);
    if (engine::Transform* text = group->transform().find("Text")) text->game_object().set_active(true);
  }
  // 2. Long phones get the portrait reference resolution.
  const auto& profile = engine::Engine::current().profile();
  if (canvas && profile.screen_width > 0 &&
      static_cast<float>(profile.screen_height) / static_cast<float>(profile.screen_width) > kLongScreenRatio) {
    if (auto* scaler = canvas->game_object().get_component<engine::CanvasScaler>()) {
      scaler->set_reference_resolution({720.0f, 1280.0f});
    }
  }
  // 3.
  co_await engine::wait_seconds(0.1);
  // 4. One of three tracks; the launch does not wait for it.
  int track = app_services().pick_music ? app_services().pick_music() : 1;
  if (track < 1 || track > 3) track = 1;
  play_track(track);
  // 5-7.
  if (auto* group = loadingBarGroup.get()) engine::Tweens::fade(*group, 1.0f, 0.25);
  SetProgress(0.2f, 10.0f);
  InitSubApp();
}

void MainAppLaunchController::InitSubApp() {
  phase_ = Phase::InstallingSubApps;
  ContentCallbacks& cb = launch_updater().callbacks();
  Self self(this);
  cb.OnProgress = [self](float p) {
    if (auto* c = self.get()) c->SetProgress(0.2f + 0.2f * p, 0.15f);
  };
  cb.OnComplete = [self](const std::string&) {
    engine::Log::info("Copy Sub Finish");
    if (auto* c = self.get()) c->InitLoad();
  };
  launch_updater().InitSubApp();
}

void MainAppLaunchController::InitLoad() {
  // The sub-app installation is over: its callbacks go, or a later completion on the updater
  // (a sub-app the scripts download) would run InitLoad, and the whole launch, again.
  launch_updater().callbacks().clear();
  AppConst::UpdateMode = true;
  auto* plugins = platform::PluginManager::Instance();
  AppConst::DebugMode = plugins->internalSDk()->isTestMode();
  engine::Log::info("AddNetworkCheckCallBack");
  phase_ = Phase::WaitingForNetwork;
  Self self(this);
  // The limit starts before the handshake: a handshake that fails at once must not leave the
  // launch waiting either.
  start_task(limit_network_wait());
  plugins->AddNetworkCheckCallBack([self](const std::string& message) {
    if (auto* c = self.get()) c->on_network(message);
  });
}

engine::Task MainAppLaunchController::limit_network_wait() {
  const double limit = launch_settings().networkAnswerSeconds;
  co_await engine::wait_real_seconds(limit);
  if (phase_ != Phase::WaitingForNetwork) co_return;
  engine::Log::warning("MainAppLaunchController>>no network answer from the SDK within " + seconds_text(limit) +
                       "; starting the scripts without updating");
  SetProgress(0.8f, 0.5f);
  finish();
}

void MainAppLaunchController::on_network(const std::string&) {
  // An answer after the wait was given up (or a second one) changes nothing.
  if (phase_ != Phase::WaitingForNetwork) return;
  // "Network is OK" says only that the answer came; what it said follows at once.
  engine::Log::info("Network is OK");
  if (!platform::PluginManager::netAvailable()) {
    engine::Log::info("MainAppLaunchController>>the internet is not reachable; starting the scripts without updating");
    SetProgress(0.8f, 0.5f);
    finish();
    return;
  }
  phase_ = Phase::Updating;
  ContentCallbacks& cb = launch_updater().callbacks();
  Self self(this);
  cb.OnProgress = [self](float p) {
    if (auto* c = self.get()) c->SetProgress(0.2f + 0.6f * p, 0.15f);
  };
  // Files arrived: go again, until a pass finds nothing or fails, or stops making progress.
  cb.OnComplete = [self](const std::string&) {
    if (auto* c = self.get()) c->on_pass_complete();
  };
  cb.OnNoUpdate = [self] {
    auto* c = self.get();
    if (!c) return;
    c->SetProgress(0.8f, 0.5f);
    launch_updater().callbacks().clear();
    engine::Log::info("MainAppLauch 更新完成");
    c->finish();
  };
  cb.OnFail = [self](const std::string&) {
    auto* c = self.get();
    if (!c) return;
    launch_updater().callbacks().clear();
    launch_updater().CancelDownload();
    engine::Log::info("MainAppLauch 更新失败");
    c->SetProgress(0.8f, 0.5f);
    c->finish();
  };
  start_update();
}

void MainAppLaunchController::start_update() {
  ++update_passes_;
  launch_updater().UpdateGame("mainapp", -1);
}

void MainAppLaunchController::on_pass_complete() {
  // A pass that leaves the installed list as the pass before left it has installed nothing
  // that lasts (the server lists files that never come out as listed): another pass would do
  // the same again, for ever.
  std::string installed = launch_updater().installed_list(MAINAPP);
  const bool same_as_before = last_installed_list_ && *last_installed_list_ == installed;
  last_installed_list_ = std::move(installed);
  std::string why;
  if (same_as_before) {
    why = "update pass " + std::to_string(update_passes_) +
          " left the installed content as it was (the server lists files that do not install as listed)";
  } else if (update_passes_ >= launch_settings().maxUpdatePasses) {
    why = "stopped after " + std::to_string(update_passes_) + " update passes (the limit)";
  }
  if (why.empty()) {
    start_update();
    return;
  }
  engine::Log::warning("MainAppLaunchController>>" + why + "; starting the scripts on the installed content");
  launch_updater().callbacks().clear();
  SetProgress(0.8f, 0.5f);
  finish();
}

void MainAppLaunchController::finish() {
  phase_ = Phase::Finished;
  if (auto* lua = luaCom.get()) lua->set_active(true);
  finish_time_spent_ = static_cast<int>(engine::time().realtime_since_startup);
  platform::PluginManager::Instance()->analyticsPlugin()->SendEvent(
      "home_loading_finish", StringMap{{"time_spent", std::to_string(finish_time_spent_)}});
}

}  // namespace sprout
