// Conversions between float and 8-bit colours.
#include "engine/core/color.h"

#include <algorithm>
#include <cmath>

namespace sprout::engine {
namespace {

float clamp01(float v) {
  // NaN fails both comparisons and would survive std::clamp; treat it as zero.
  if (!(v > 0.0f)) return 0.0f;
  return v < 1.0f ? v : 1.0f;
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

Color Color::clamped() const { return {clamp01(r), clamp01(g), clamp01(b), clamp01(a)}; }

Color32 Color::to_color32() const { return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)}; }

Color Color::from(Color32 c) {
  constexpr float k = 1.0f / 255.0f;
  return {c.r * k, c.g * k, c.b * k, c.a * k};
}

Color Color::lerp(Color from, Color to, float t) {
  t = clamp01(t);
  return from + (to - from) * t;
}

}  // namespace sprout::engine
