// Screen changes: one screen event per change, and an optional interstitial.
#include "app/module_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "platform/ad_type.h"
#include "platform/ads_manager_script.h"
#include "platform/analytics_sdk_script.h"
#include "platform/plugin_manager.h"

namespace sprout {

bool ModuleManager::EnterModule(const std::string& name, bool isShowAd) {
  if (name == _currentModuleName) return false;
  // Recorded before the ad checks, so a repeated call with the same name sends no second event and
  // does not retry an interstitial that failed to show.
  _currentModuleName = name;
  auto* plugins = platform::PluginManager::Instance();
  plugins->analyticsPlugin()->SendScreenEvent(name);
  if (!isShowAd) return false;
  engine::Scene* scene = engine::Engine::current().scenes().active_scene();
  // With showBannerSceneIdx at 2, a scene with build index 1 returns false here and one with index
  // 2 goes on to the ad.
  if (!scene || scene->build_index < plugins->showBannerSceneIdx) return false;
  return plugins->adsPlugin()->ShowAd(platform::AdTypeInterstitialAds);
}

}  // namespace sprout
