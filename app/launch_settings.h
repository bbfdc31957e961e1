// Settings of the build that the launch page uses: the addresses of the terms-of-use page and
// of the privacy page, one for iOS and one for every other platform. This is the one place
// that holds their default values; a build replaces them through its packaged "build.json"
// (see build_settings.h).
#pragma once

#include <string>

namespace sprout {

struct LaunchSettings {
  std::string termsOfUseUrl;
  std::string termsOfUseUrlIos;
  std::string privacyUrl;
  std::string privacyUrlIos;
};

LaunchSettings default_launch_settings();
// The settings in force. Main thread only.
LaunchSettings& launch_settings();
void reset_launch_settings();

}  // namespace sprout
