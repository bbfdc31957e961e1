// The wrapper of the SDK's more-games service that the more-games button uses. Off device
// nothing is called and the defaults beside each operation are returned. The service sends
// its messages to the object "[MoreGameButton]", which registers itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class MoreGameManagerScript {
 public:
  void setGameObjectNameForMGM(const std::string& name);
  // The icon paths, split at "," with empty pieces dropped; nullopt (no list) off device and
  // for an absent or empty answer.
  std::optional<std::vector<std::string>> getIconsPath();
  std::string getButtonImagePath();       // ""
  std::string getDefaultAppIconPath();    // ""
  std::string getFirstAppIconPath();      // ""
  std::string getSmallButtonImagePath();  // ""
  void refresh();
  void show(int32_t animation);
  void clickedMoreGameButton(int32_t index);
  void moreGameIconChanged(int32_t index);
};

}  // namespace sprout::platform
