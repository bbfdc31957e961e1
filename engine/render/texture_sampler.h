// Integer texture sampling shared by Texture::sample and the rasteriser's span loops. Texel
// coordinates are 16.16 fixed point in texel space: s = u * width, t = (1 - v) * height, so that
// v up lands on image rows counted from the top.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/color.h"

namespace sprout::engine {

class Texture;

struct TexelSampler {
  const Color32* texels = nullptr;
  int width = 0;
  int height = 0;
  bool repeat = false;
  bool bilinear = false;

  // An empty texture samples as a 1x1 white one, which is what an unset _MainTex means.
  static TexelSampler of(const Texture* texture);

  Color32 sample(std::int64_t s, std::int64_t t) const;
  // Samples n pixels stepping (ds, dt) per pixel from (s, t).
  void sample_span(std::int64_t s, std::int64_t t, std::int64_t ds, std::int64_t dt, int n,
                   Color32* out) const;
};

inline std::int64_t to_fixed16(double v) {
  // Far outside any texture; keeps the conversion defined for huge or NaN coordinates.
  if (!(v > -1e12)) return static_cast<std::int64_t>(-1e12 * 65536.0);
  if (v > 1e12) return static_cast<std::int64_t>(1e12 * 65536.0);
  return static_cast<std::int64_t>(std::floor(v * 65536.0 + 0.5));
}

}  // namespace sprout::engine
