// Locates the SDK's Java service objects and the current activity. Each service class keeps
// its singleton in the static field "instance"; it is read on first use and kept until the
// bridge changes (a missing object is looked up again next time).
#pragma once

#include <string>

#include "platform/java_value.h"

namespace sprout::platform {

class AndroidHelper {
 public:
  static inline const std::string _internalPkgName = "com.common.android.InternalInterfaceManager";
  static inline const std::string _adsManagerPkgName = "com.common.android.ads.AdsManager";
  static inline const std::string _analyticsManagerPkgName = "com.common.android.analyticscenter.AnalyticsManager";
  static inline const std::string _permissionMangerPkgName = "com.common.android.permission.PermissionHelper";
  static inline const std::string _moregameMangerPkgName = "com.common.android.moregame.MoreGames";
  // The SDK's start-up utility, told when the engine is ready.
  static inline const std::string _sdkUtilsPkgName = "com.common.android.utils.LumoSDK";
  static inline const std::string _instanceField = "instance";

  static AndroidHelper& getInstance();

  static JavaObject getInternalAndroidObject();
  static JavaObject getAdsManagerAndroidObject();
  static JavaObject getAnalyticsManagerAndroidObject();
  static JavaObject getPermissionManagerAndroidObject();
  static JavaObject getMoregamesManagerAndroidObject();
  static JavaObject getSdkUtilsAndroidObject();

  // The current activity, cached in this helper.
  JavaObject getAndroidJavaObject();
  // The current activity, fetched anew on every call.
  static JavaObject getObj();

  // Calls on the current activity, on a device build only.
  static void quitGame();
  static void setCanShowAd(bool can_show);

 private:
  AndroidHelper() = default;
  JavaObject activity_;
  int activity_generation_ = 0;
};

}  // namespace sprout::platform
