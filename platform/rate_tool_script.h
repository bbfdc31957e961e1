// The store rating flow, forwarded to the SDK's internal manager on a device build. The
// rating view's state arrives as willShowStoreProductViewController and
// dismissedStoreProductViewController.
#pragma once

#include <string>

namespace sprout::platform {

class RateToolScript {
 public:
  void SetGameObjectNameForRT(const std::string& name);
  // Opens the rating flow; both arguments are ignored by the Android SDK.
  void RateForID(const std::string& id, const std::string& message);
  bool HasRated();  // false off device
  void OpenUrl(const std::string& url);
};

}  // namespace sprout::platform
