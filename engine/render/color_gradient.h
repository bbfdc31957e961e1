// A colour gradient over [0, 1]: colour keys and alpha keys, each blended linearly between the
// two keys around a time and held flat beyond the first and last. Keys may come in any order
// (content lists them as an editor saved them); an empty list reads as white, or alpha 1.
#pragma once

#include <vector>

#include "engine/core/color.h"

namespace sprout::engine {

struct GradientColorKey {
  Color color = Color::white();
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

struct ColorGradient {
  std::vector<GradientColorKey> colorKeys;
  std::vector<GradientAlphaKey> alphaKeys;

  // The colour at `time` (clamped to [0, 1]; NaN reads as 0) with the alpha of the alpha keys.
  Color Evaluate(float time) const;
};

}  // namespace sprout::engine
