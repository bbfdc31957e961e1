/*
 * Turns each ads operation into one Java call on the ads manager object, using the method names
 * held as constants in the class. Ad types and positions pass through unchanged, and the adapter
 * remembers nothing about which ads are showing.
 */
#include "platform/zel_ads_adapter.h"

#include "platform/android_helper.h"
#include "platform/native_bridge.h"

namespace sprout::platform {
namespace {
// Fetched anew for each call, so the adapter never holds on to a Java object itself.
JavaObject obj() { return AndroidHelper::getAdsManagerAndroidObject(); }
}  // namespace

ZelAdsAdapter& ZelAdsAdapter::getInstance() {
  // Built on the first call; C++ runs this initialization once even when threads race.
  static ZelAdsAdapter adapter;
  return adapter;
}

bool ZelAdsAdapter::showAd(int32_t ad_type) { return java_call_bool(obj(), _methodShowAd, {ad_type}); }
void ZelAdsAdapter::removeAd(int32_t ad_type) { java_call_void(obj(), _methodRemoveAd, {ad_type}); }
void ZelAdsAdapter::setBannerPosition(int32_t ad_type, int32_t position) {
  java_call_void(obj(), _methodPosition, {ad_type, position});
}
void ZelAdsAdapter::setGameObjName(const std::string& name) { java_call_void(obj(), _methodSetGameObjName, {name}); }
int32_t ZelAdsAdapter::getBannerWidth(int32_t ad_type) { return java_call_int(obj(), _methodGetBannerWidth, {ad_type}); }
int32_t ZelAdsAdapter::getBannerHeight(int32_t ad_type) {
  return java_call_int(obj(), _methodGetBannerHeight, {ad_type});
}
void ZelAdsAdapter::stopAdsRequest() { java_call_void(obj(), _methodStopAdsRequest); }
void ZelAdsAdapter::startAdsRequest() { java_call_void(obj(), _methodStartAdsRequest); }

}  // namespace sprout::platform
