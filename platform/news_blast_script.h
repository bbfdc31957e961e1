// News blasts (the SDK's own promotion view), forwarded to the internal manager on a device
// build. Whether the view is on screen arrives as NBViewDidShow and its closing messages.
#pragma once

#include <string>

namespace sprout::platform {

class NewsBlastScript {
 public:
  void SetGameObjectNameForNB(const std::string& name);
  // The debug flag is ignored by the Android SDK.
  void StartNews(bool debug);
  void CancelShowNewsBlast() {}
};

}  // namespace sprout::platform
