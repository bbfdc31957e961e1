// Makes the Java calls of the SDK's ads manager.
#pragma once

#include <cstdint>
#include <string>

namespace sprout::platform {

class ZelAdsAdapter {
 public:
  static ZelAdsAdapter& getInstance();

  const std::string _methodShowAd = "showAd";
  const std::string _methodRemoveAd = "removeAd";
  const std::string _methodPosition = "setBannerPosition";
  const std::string _methodSetGameObjName = "setGameObjName";
  const std::string _methodGetBannerWidth = "getAdBannerWidth";
  const std::string _methodGetBannerHeight = "getAdBannerHeight";
  const std::string _methodStopAdsRequest = "interruptAds";
  const std::string _methodStartAdsRequest = "recoveryAds";

  // True when the ads manager accepted the ad for showing.
  bool showAd(int32_t ad_type);
  void removeAd(int32_t ad_type);
  void setBannerPosition(int32_t ad_type, int32_t position);
  void setGameObjName(const std::string& name);
  int32_t getBannerWidth(int32_t ad_type);
  int32_t getBannerHeight(int32_t ad_type);
  void stopAdsRequest();
  void startAdsRequest();

 private:
  ZelAdsAdapter() = default;
};

}  // namespace sprout::platform
