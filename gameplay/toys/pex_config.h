// PexConfig: reads a pex emitter description (XML under <particleEmitterConfig>, one element
// per setting, its value in the attribute "value" or in "x"/"y" or "red"/"green"/"blue"/"alpha").
#pragma once

#include <string_view>

#include "gameplay/toys/particle_file.h"

namespace sprout {

class PexConfig {
 public:
  // The config the text describes. Names are read without regard to case. A text that is not
  // XML or has no emitter element is refused with a log line; see ConfigFromParticleValues for
  // the values.
  static ParticleFileResult ParsePexConfig(std::string_view text);
};

}  // namespace sprout
