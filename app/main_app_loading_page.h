// MainAppLoadingPage: the page between two stages (the hub and a sub-app, either way). When it
// starts it lets go of everything the previous stage's scripts held, then shows the loading
// canvas ("LoadingCanvas" of "mainapp/mainapp_loadingpage_assets.bundle") as the persistent
// object "[MainAppLoading]": its "Block" image fades out and its inactive child "Script" is
// activated, which starts the next stage (the content puts the Lua host there).
//
// Teardown, in this order, each step only when its manager exists:
//   1. the resume and interstitial listeners of "[GlobalManager]";
//   2. interstitials may not show for now (the utility library's switch);
//   3. every asset bundle but the hub's shared one and its three music bundles;
//   4. every asset of the resource manager but the cached ones;
//   5. the Lua host (closed, its object destroyed) and every sound but the background music;
//   6. the script message listeners that are not permanent.
// Each step logs "MainAppLoadingPage>>" and what it released.
//
// When the loading bundle, its canvas or the canvas's "Script" cannot be had, the failure is
// logged and the next stage's Lua host is started directly, so the app never ends with a
// closed host and nothing to go on; a canvas without "Block" starts its "Script" at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sprout::engine {
class AssetBundle;
class GameObject;
}  // namespace sprout::engine

namespace sprout {

class MainAppLoadingPage : public engine::Component {
 public:
  static constexpr const char* kLoadingBundle = "mainapp/mainapp_loadingpage_assets.bundle";
  static constexpr const char* kCanvasAsset = "LoadingCanvas";
  static constexpr const char* kCanvasName = "[MainAppLoading]";
  // The fade of "Block": its opacity goes to 0 over kFadeSeconds after kFadeDelay.
  static constexpr double kFadeDelay = 0.1;
  static constexpr double kFadeSeconds = 0.3;
  // The bundles that outlive a stage change, in this order.
  static const std::vector<std::string>& SurvivingBundles();

  const char* type_name() const override { return "MainAppLoadingPage"; }

  void start() override;

 private:
  void tear_down();
  static void show_canvas(const std::shared_ptr<engine::AssetBundle>& bundle);
  // After the fade (or at once without one): the unused assets go, then "Script" starts.
  static void start_next_stage(engine::Ref<engine::GameObject> canvas);
  // The next stage without a canvas: a fresh Lua host.
  static void start_host_directly(const std::string& why);
};

}  // namespace sprout
