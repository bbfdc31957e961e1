// The global manager's start-up and the foreground return.
#include "app/global_manager.h"

#include "app/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "platform/ad_type.h"
#include "platform/ads_manager_script.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_handler.h"

namespace sprout {

// Applies the manager's settings at start and subscribes it to the SDK's foreground message. When
// that message arrives, the resume event fires first, and then a row of checks decides whether an
// interstitial is shown; any failed check ends the call quietly.
void GlobalManager::awake_manager() {
  game_object().set_name(kObjectName);
  engine::time().target_frame_rate = frameRate;
  engine::Input::set_multi_touch_enabled(multiTouchEnabled);
  platform::on_sdk_message(*this, "GlobalManager", "OnApplicationWillEnterForeground",
                           [this](const std::string& message) { OnApplicationWillEnterForeground(message); });
}

void GlobalManager::OnApplicationWillEnterForeground(const std::string&) {
  onAppResume.invoke();
  if (!resumeShowAd) return;
  auto* plugins = platform::PluginManager::Instance();
  if (!platform::PluginManager::CanShowAdOnResume()) return;
  engine::Scene* scene = engine::Engine::current().scenes().active_scene();
  // With a threshold of 2, scene 1 stops here and scene 2 goes on.
  if (!scene || scene->build_index < plugins->showBannerSceneIdx) return;
  // An unset function counts as no ad on screen.
  if (app_services().screen_ad_showing && app_services().screen_ad_showing()) return;
  engine::Log::info("OnApplicationWillEnterForeground: will show interstitial.");
  // The event follows only when ShowAd reports success.
  if (plugins->adsPlugin()->ShowAd(platform::AdTypeInterstitialAds)) onInterstitialWillShow.invoke();
}

}  // namespace sprout
