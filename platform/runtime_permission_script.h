// Runtime permission requests. The answer arrives as onPermissionGranted or
// onPermissionDenied with the request code, which the plugin manager turns into
// OnPermissionAction.
#pragma once

#include <cstdint>
#include <string>

namespace sprout::platform {

class RuntimePermissionScript {
 public:
  // Stores the receiver name and registers it with the permission helper.
  void SetGameObjectName(const std::string& name);
  const std::string& gameObjectName() const { return _gameObjectName; }
  // `permissions` is a set of PERMISSION flags.
  void RequestPermissions(int32_t request_code, int64_t permissions);

 private:
  std::string _gameObjectName;
};

}  // namespace sprout::platform
