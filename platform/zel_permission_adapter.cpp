/*
 * Passes a callback object name and permission requests to the Java permission manager through one
 * shared adapter. Both calls return silently when not on a device build.
 */
#include "platform/zel_permission_adapter.h"

#include "platform/android_helper.h"
#include "platform/native_bridge.h"

namespace sprout::platform {

ZelPermissionAdapter& ZelPermissionAdapter::getInstance() {
  static ZelPermissionAdapter adapter;
  return adapter;
}

void ZelPermissionAdapter::setGameObjectName(const std::string& name) {
  if (!is_device_build()) return;
  java_call_void(AndroidHelper::getPermissionManagerAndroidObject(), _methodSetGameObjectName, {name});
}

void ZelPermissionAdapter::requestRuntimePermissions(int32_t request_code, int64_t permissions) {
  // Checked before the Java object is fetched, so other builds never reach the bridge.
  if (!is_device_build()) return;
  java_call_void(AndroidHelper::getPermissionManagerAndroidObject(), _methodRequestPermissions,
                 {request_code, permissions});
}

}  // namespace sprout::platform
