// PlistConfig: reads a plist emitter description (<plist><dict> with <key> elements, each
// followed by the element that holds its value).
#pragma once

#include <string_view>

#include "gameplay/toys/particle_file.h"

namespace sprout {

class PlistConfig {
 public:
  // The config the text describes. Keys are compared without regard to case. A text that is
  // not XML or has no plist/dict is refused with a log line; see ConfigFromParticleValues for
  // the values.
  static ParticleFileResult ParsePlistConfig(std::string_view text);
};

}  // namespace sprout
