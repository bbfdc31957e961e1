// Ad kind codes exchanged with the SDK's ads manager. There is no code 2721; the full-screen
// kinds are 2722, 2723 and 2724.
#pragma once

#include <cstdint>

namespace sprout::platform {

enum AdType : int32_t {
  AdTypeNone = -1,
  AdTypeBannerAds = 2720,
  AdTypeInterstitialAds = 2722,
  AdTypeCrossPromoAds = 2723,
  AdTypeRewardedAds = 2724,
  AdTypeNativeAds = 2725,
};

inline bool is_full_screen_ad(int32_t type) { return type >= AdTypeInterstitialAds && type <= AdTypeRewardedAds; }

}  // namespace sprout::platform
