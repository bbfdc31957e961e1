// The loading page's teardown and the loading canvas.
#include "app/main_app_loading_page.h"

#include "app/global_manager.h"
#include "audio/audio_manager.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_image.h"
#include "lua/lua_manager.h"
#include "lua/util/messenger.h"
#include "lua/util/util.h"
#include "platform/plugin_manager.h"
#include "resources/asset_bundle_manager.h"
#include "resources/res_manager.h"

namespace sprout {

namespace {

void note(const std::string& line) { engine::Log::info("MainAppLoadingPage>>" + line); }

}  // namespace

// The list is built on the first call and lives until the process ends, so the returned reference
// stays valid. A bundle missing from it is released in step 3 of the teardown, the loading page's
// own bundle included.
const std::vector<std::string>& MainAppLoadingPage::SurvivingBundles() {
  static const std::vector<std::string> bundles = {"mainapp/mainapp_comm.bundle", "mainapp/mainapp_bgm1.bundle",
                                                   "mainapp/mainapp_bgm2.bundle", "mainapp/mainapp_bgm3.bundle"};
  return bundles;
}

void MainAppLoadingPage::start() {
  // Must finish before the load below is requested: kLoadingBundle is not among
  // SurvivingBundles(), so in the reverse order step 3 could release it again.
  tear_down();
  // The canvas is the next stage's way in: it is shown even when the page has gone by then.
  AssetBundleManager::Instance()->LoadAsset(
      kLoadingBundle, [](const std::shared_ptr<engine::AssetBundle>& bundle) { show_canvas(bundle); },
      [] { start_host_directly(std::string("the bundle ") + kLoadingBundle + " did not load"); });
}

void MainAppLoadingPage::tear_down() {
  // 1.
  if (GlobalManager::IsInited()) {
    GlobalManager* global = GlobalManager::Instance();
    // Cleared ahead of step 5, so that no resume or interstitial event can call into a script
    // whose host is already closed.
    global->onAppResume.clear();
    global->onInterstitialWillShow.clear();
    note("resume and interstitial listeners removed");
  }
  // 2. The ads go, and with them the pending request and its callbacks: a late answer must not
  // pay a script of the stage being torn down.
  if (platform::PluginManager::IsInited()) {
    platform::PluginManager* plugins = platform::PluginManager::Instance();
    plugins->RemoveAllAds();
    plugins->ClearAdRequests();
    note("ads removed and ad requests forgotten");
  }
  Util::SendCanShowInterstitialAd(false);
  note("interstitials held back");
  // 3.
  if (AssetBundleManager::IsInited()) {
    AssetBundleManager::Instance()->DisposeAll(SurvivingBundles());
    note("bundles released but the hub's shared and music bundles");
  }
  // 4.
  if (ResManager::IsInited()) {
    ResManager::Instance()->DisposeAll(false);
    note("assets released but the cached ones");
  }
  // 5.
  if (LuaManager* host = LuaManager::Live()) {
    // Closed while its object still exists, and only then destroyed. The sounds are stopped inside
    // this branch, so without a live host they are left alone; false spares the background music.
    host->Close();
    host->game_object().destroy();
    if (AudioManager::IsInited()) AudioManager::Instance()->StopAll(false);
    note("Lua host closed and sounds stopped");
  }
  // 6.
  Messenger::Cleanup();
  note("script messages cleared");
}

void MainAppLoadingPage::show_canvas(const std::shared_ptr<engine::AssetBundle>& bundle) {
  // A null bundle, a missing prefab and a failed instantiation all end as a null canvas, so the
  // one check below sends each of them to start_host_directly.
  std::shared_ptr<engine::Prefab> prefab = bundle ? bundle->load_prefab(kCanvasAsset) : nullptr;
  engine::GameObject* canvas = prefab ? prefab->instantiate() : nullptr;
  if (!canvas) {
    start_host_directly(std::string("no \"") + kCanvasAsset + "\" in " + kLoadingBundle);
    return;
  }
  engine::Engine::current().scenes().dont_destroy_on_load(canvas);
  canvas->set_name(kCanvasName);
  note(std::string(kCanvasName) + " shown");
  // The fade ends about 0.4 s from its start (0.1 s delay plus 0.3 s), and the canvas or the image
  // may be destroyed by then. The callback therefore holds Refs and asks get() again instead of
  // keeping raw pointers.
  engine::Ref<engine::GameObject> canvas_ref(canvas);
  engine::Transform* block = canvas->transform().find("Block");
  auto* image = block ? block->game_object().get_component<engine::UIImage>() : nullptr;
  if (!image) {
    engine::Log::warning(std::string("MainAppLoadingPage>>") + kCanvasName +
                         " has no \"Block\" image; the next stage starts without the fade");
    start_next_stage(canvas_ref);
    return;
  }
  block->game_object().set_active(true);
  engine::Ref<engine::UIImage> image_ref(image);
  engine::Tweens::fade(*image, 0.0f, kFadeSeconds)->set_delay(kFadeDelay).on_complete([image_ref, canvas_ref] {
    // At opacity 0 the image is still in place, and as a raycast target it would go on catching
    // touches meant for what lies beneath.
    if (auto* img = image_ref.get()) img->set_raycast_target(false);
    start_next_stage(canvas_ref);
  });
}

void MainAppLoadingPage::start_next_stage(engine::Ref<engine::GameObject> canvas) {
  // Runs before "Script" is activated, so that what the previous stage left unused is gone before
  // the next stage begins loading.
  note("unused assets unloaded: " + std::to_string(engine::AssetBundle::unload_unused_assets()));
  engine::GameObject* go = canvas.get();
  if (!go) return;
  engine::Transform* script = go->transform().find("Script");
  if (!script) {
    start_host_directly(std::string(kCanvasName) + " has no \"Script\" child");
    return;
  }
  note("the next stage starts");
  script->game_object().set_active(true);
}

void MainAppLoadingPage::start_host_directly(const std::string& why) {
  engine::Log::error("MainAppLoadingPage>>" + why + "; starting the next stage's Lua host directly");
  // Called only for its effect of bringing a host into being; the returned pointer is not needed.
  LuaManager::Instance();
}

}  // namespace sprout
