// "[ModuleManager]": the name of the screen the user is in. Scripts call EnterModule on each
// change; it sends the analytics screen event and may show an interstitial ad.
#pragma once

#include <string>

#include "engine/core/persistent_manager.h"

namespace sprout {

class ModuleManager : public engine::PersistentManager<ModuleManager> {
 public:
  static constexpr const char* kObjectName = "[ModuleManager]";
  const char* type_name() const override { return "ModuleManager"; }

  // Enters the screen `name`: false when it is the current one already. Otherwise records it
  // and sends the screen event; then, when `isShowAd` is set and the active scene's build index
  // reaches the plugin manager's showBannerSceneIdx, asks once for an interstitial and returns
  // whether it shows. False in every other case.
  bool EnterModule(const std::string& name, bool isShowAd);

  const std::string& currentModuleName() const { return _currentModuleName; }

 private:
  std::string _currentModuleName;
};

}  // namespace sprout
