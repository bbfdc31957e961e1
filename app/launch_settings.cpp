// Default page addresses.
#include "app/launch_settings.h"

namespace sprout {

// Sets only the four addresses; networkAnswerSeconds and maxUpdatePasses keep the struct's own
// initialisers, 10.0 and 10.
LaunchSettings default_launch_settings() {
  LaunchSettings s;
  s.termsOfUseUrl = "https://www.sprout-hub.example/android/terms-of-use.html";
  s.termsOfUseUrlIos = "https://www.sprout-hub.example/ios/terms-of-use.html";
  s.privacyUrl = "https://www.sprout-hub.example/android/privacy-policy.html";
  s.privacyUrlIos = "https://www.sprout-hub.example/ios/privacy-policy.html";
  return s;
}

LaunchSettings& launch_settings() {
  static LaunchSettings settings = default_launch_settings();
  return settings;
}

// Assigns into the one static object, so references from launch_settings() stay valid and both
// limits return to their defaults too.
void reset_launch_settings() { launch_settings() = default_launch_settings(); }

}  // namespace sprout
