// What the two emitter description readers share: their result, and the one table that turns
// a file's values (by flat key: "gravityx", "startcolorred", "angle", ...) into a
// Particle2DConfig. The two formats agree on the keys and differ in a few conversions, which
// the table states per format.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "gameplay/toys/particle2d_config.h"

namespace sprout {

struct ParticleFileResult {
  bool ok = false;
  Particle2DConfig config;  // the defaults with every value the file gave
  std::string error;        // why a file was refused
};

enum class ParticleFileFormat { Pex, Plist };

// A file value as a float: surrounding white space allowed, nothing else. False for text that
// is not a finite number, so that a "nan" cannot spread into every particle.
bool ParseParticleNumber(std::string_view text, float* out);

// Starts from a default config and applies each known key of `values`; a value that is not a
// number leaves its field at the default. Unknown keys are ignored.
Particle2DConfig ConfigFromParticleValues(const std::map<std::string, std::string, std::less<>>& values,
                                          ParticleFileFormat format);

}  // namespace sprout
