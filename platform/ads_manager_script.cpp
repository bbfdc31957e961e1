/*
 * Passes ad requests straight to the ZelAdsAdapter singleton and keeps no state of its own, so a
 * call has no memory of earlier ones. is_device_build() is tested before getInstance(), which
 * leaves the adapter untouched elsewhere.
 */
#include "platform/ads_manager_script.h"

#include "platform/ad_type.h"
#include "platform/native_bridge.h"
#include "platform/zel_ads_adapter.h"

namespace sprout::platform {

void AdsManagerScript::SetGameObjectName(const std::string& name) {
  if (is_device_build()) ZelAdsAdapter::getInstance().setGameObjName(name);
}

bool AdsManagerScript::ShowAd(int32_t ad_type) {
  return is_device_build() ? ZelAdsAdapter::getInstance().showAd(ad_type) : false;
}

void AdsManagerScript::RemoveAd(int32_t ad_type) {
  if (is_device_build()) ZelAdsAdapter::getInstance().removeAd(ad_type);
}

void AdsManagerScript::SetPosition(int32_t ad_type, int32_t position_type) {
  if (is_device_build()) ZelAdsAdapter::getInstance().setBannerPosition(ad_type, position_type);
}

glm::vec2 AdsManagerScript::GetBannerSize() {
  // Off device the zero height gives CameraBannerAdjust 1 - 0 / h = 1, no squeeze, before it adds
  // any notch allowance.
  if (!is_device_build()) return {0, 0};
  auto& a = ZelAdsAdapter::getInstance();
  float w = static_cast<float>(a.getBannerWidth(AdTypeBannerAds));
  float h = static_cast<float>(a.getBannerHeight(AdTypeBannerAds));
  return {w, h};
}

void AdsManagerScript::StartAdsRequests() {
  if (is_device_build()) ZelAdsAdapter::getInstance().startAdsRequest();
}

void AdsManagerScript::StopAdsRequests() {
  if (is_device_build()) ZelAdsAdapter::getInstance().stopAdsRequest();
}

}  // namespace sprout::platform
