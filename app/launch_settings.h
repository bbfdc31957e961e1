// Settings of the build that the launch uses: the addresses of the terms-of-use page and of
// the privacy page, one for iOS and one for every other platform, and the launch's two limits.
// This is the one place that holds their default values; a build replaces them through its packaged "build.json"
// (see build_settings.h).
#pragma once

#include <string>

namespace sprout {

struct LaunchSettings {
  std::string termsOfUseUrl;
  std::string termsOfUseUrlIos;
  std::string privacyUrl;
  std::string privacyUrlIos;
  // How long the launch waits for the SDK's network answer before it goes on as without
  // network (a failing or silent SDK must not keep the child on the loading bar).
  double networkAnswerSeconds = 10.0;
  // Update passes at most in one launch; a server whose list changes with every pass would
  // otherwise keep the launch updating for ever.
  int maxUpdatePasses = 10;
};

LaunchSettings default_launch_settings();
// The settings in force. Main thread only.
LaunchSettings& launch_settings();
void reset_launch_settings();

}  // namespace sprout
