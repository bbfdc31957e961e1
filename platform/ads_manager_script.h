// The game-side face of the SDK's ads manager: asks for ads by AdType code, removes them,
// positions the banner and reads its size. Off device nothing is called and the defaults
// beside each operation are returned.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace sprout::platform {

class AdsManagerScript {
 public:
  void SetGameObjectName(const std::string& name);
  bool ShowAd(int32_t ad_type);                         // false
  void RemoveAd(int32_t ad_type);
  void SetPosition(int32_t ad_type, int32_t position_type);
  // Banner width and height in pixels.
  glm::vec2 GetBannerSize();                            // (0, 0)
  void StartAdsRequests();
  void StopAdsRequests();
  bool CanShowAdOnResume() { return true; }
};

}  // namespace sprout::platform
