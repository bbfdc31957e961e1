// Makes the Java calls of the SDK's permission helper, on a device build only.
#pragma once

#include <cstdint>
#include <string>

namespace sprout::platform {

class ZelPermissionAdapter {
 public:
  static constexpr const char* _methodSetGameObjectName = "setGameObjectName";
  static constexpr const char* _methodRequestPermissions = "requestRuntimePermissionsForEngine";

  static ZelPermissionAdapter& getInstance();

  void setGameObjectName(const std::string& name);
  // `permissions` is a set of PERMISSION flags.
  void requestRuntimePermissions(int32_t request_code, int64_t permissions);

 private:
  ZelPermissionAdapter() = default;
};

}  // namespace sprout::platform
