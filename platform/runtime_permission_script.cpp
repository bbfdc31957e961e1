/*
 * Hands the receiver name and permission requests on to the shared ZelPermissionAdapter; only the
 * name is also kept here, for gameObjectName() to return.
 */
#include "platform/runtime_permission_script.h"

#include "platform/zel_permission_adapter.h"

namespace sprout::platform {

void RuntimePermissionScript::SetGameObjectName(const std::string& name) {
  _gameObjectName = name;
  ZelPermissionAdapter::getInstance().setGameObjectName(name);
}

void RuntimePermissionScript::RequestPermissions(int32_t request_code, int64_t permissions) {
  ZelPermissionAdapter::getInstance().requestRuntimePermissions(request_code, permissions);
}

}  // namespace sprout::platform
