/*
 * Looks up Java objects through the native bridge and keeps each beside the bridge generation it
 * was read under. The service getters share one lookup but own a slot each, while the activity has
 * its slot in the singleton. quitGame and setCanShowAd skip the cache and go to the activity of
 * the moment.
 */
#include "platform/android_helper.h"

#include "platform/native_bridge.h"

namespace sprout::platform {
namespace {

struct Cached {
  JavaObject object;
  int generation = 0;
};

JavaObject cached_instance(Cached& slot, const std::string& class_name) {
  int gen = native_bridge_generation();
  // A handle read through an earlier bridge must not be used with its successor, so a new
  // generation forces a fresh read. The empty test covers the first use.
  if (slot.generation != gen || !slot.object) {
    slot.object = native_bridge().get_static_object(class_name, AndroidHelper::_instanceField);
    slot.generation = gen;
  }
  return slot.object;
}

}  // namespace

AndroidHelper& AndroidHelper::getInstance() {
  static AndroidHelper helper;
  return helper;
}

JavaObject AndroidHelper::getInternalAndroidObject() {
  // The slot must stay private to this getter: cached_instance compares generations, not class
  // names, so a shared slot would hand out another service's object.
  static Cached slot;
  return cached_instance(slot, _internalPkgName);
}

JavaObject AndroidHelper::getAdsManagerAndroidObject() {
  static Cached slot;
  return cached_instance(slot, _adsManagerPkgName);
}

JavaObject AndroidHelper::getAnalyticsManagerAndroidObject() {
  static Cached slot;
  return cached_instance(slot, _analyticsManagerPkgName);
}

JavaObject AndroidHelper::getPermissionManagerAndroidObject() {
  static Cached slot;
  return cached_instance(slot, _permissionMangerPkgName);
}

JavaObject AndroidHelper::getMoregamesManagerAndroidObject() {
  static Cached slot;
  return cached_instance(slot, _moregameMangerPkgName);
}

JavaObject AndroidHelper::getSdkUtilsAndroidObject() {
  static Cached slot;
  return cached_instance(slot, _sdkUtilsPkgName);
}

JavaObject AndroidHelper::getAndroidJavaObject() {
  int gen = native_bridge_generation();
  if (activity_generation_ != gen || !activity_) {
    activity_ = native_bridge().current_activity();
    activity_generation_ = gen;
  }
  return activity_;
}

JavaObject AndroidHelper::getObj() { return native_bridge().current_activity(); }

void AndroidHelper::quitGame() {
  if (is_device_build()) java_call_void(getObj(), "quitGame");
}

void AndroidHelper::setCanShowAd(bool can_show) {
  if (is_device_build()) java_call_void(getObj(), "setCanShowAd", {can_show});
}

}  // namespace sprout::platform
