/*
 * Maps platforms to their text names and back.
 */
#include "engine/core/platform_profile.h"

namespace sprout::engine {

const char* platform_name(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::Desktop: return "desktop";
    case RuntimePlatform::Editor: return "editor";
  }
  return "desktop";
}

bool parse_platform(std::string_view text, RuntimePlatform* out) {
  // Comparing with platform_name() keeps both directions in step, but a new platform must be added
  // to this list too. On failure, out is left untouched.
  for (auto p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::Desktop,
                 RuntimePlatform::Editor}) {
    if (text == platform_name(p)) {
      *out = p;
      return true;
    }
  }
  return false;
}

}  // namespace sprout::engine
