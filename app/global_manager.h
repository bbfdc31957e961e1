// "[GlobalManager]": the frame rate and multi-touch switch applied at start, and what happens
// when the application returns to the foreground (the SDK sends the message
// OnApplicationWillEnterForeground to this object): the resume event, and an interstitial ad
// when the scene, the plugin manager and the ads on screen allow it.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/persistent_manager.h"

namespace sprout {

class GlobalManager : public engine::PersistentManager<GlobalManager> {
 public:
  static constexpr const char* kObjectName = "[GlobalManager]";
  const char* type_name() const override { return "GlobalManager"; }

  // Applied when the manager starts.
  int frameRate = 60;
  bool multiTouchEnabled = false;
  // Whether returning to the foreground may show an interstitial ad.
  bool resumeShowAd = true;

  // Each return to the foreground.
  engine::Event<> onAppResume;
  // A return to the foreground has just shown an interstitial.
  engine::Event<> onInterstitialWillShow;

  // The SDK's foreground message; the argument is ignored.
  void OnApplicationWillEnterForeground(const std::string& message);

 protected:
  void awake_manager() override;
};

}  // namespace sprout
