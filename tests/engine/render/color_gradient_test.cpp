// Colour gradients: blending between keys, holding beyond the ends, and keys in any order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/color_gradient.h"

namespace sprout::engine {
namespace {

ColorGradient red_to_blue_fading() {
  ColorGradient g;
  // Listed out of order on purpose: content keeps the order an editor saved.
  g.colorKeys = {{Color(0, 0, 1, 1), 1.0f}, {Color(1, 0, 0, 1), 0.0f}};
  g.alphaKeys = {{1.0f, 0.25f}, {0.0f, 0.75f}};
  return g;
}

// Guards the blend: a wrong key pair, a blend against the wrong side or alpha taken from the
// colour keys shows as a wrong channel at one of these times.
TEST(ColorGradient, BlendsBetweenTheKeysAroundATime) {
  const ColorGradient g = red_to_blue_fading();
  struct Case {
    float t;
    Color expected;
  };
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}},            // before the first alpha key: held at 1
      {0.5f, {0.5f, 0, 0.5f, 0.5f}},   // halfway in both
      {0.75f, {0.25f, 0, 0.75f, 0}},   // on an alpha key
      {1.0f, {0, 0, 1, 0}},            // past the last alpha key: held at 0
      {-3.0f, {1, 0, 0, 1}},           // clamped into [0, 1]
      {7.0f, {0, 0, 1, 0}},
      {std::numeric_limits<float>::quiet_NaN(), {1, 0, 0, 1}},  // NaN reads as 0, not NaN
  };
  for (const Case& c : cases) {
    Color got = g.Evaluate(c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.t;
    EXPECT_NEAR(got.g, c.expected.g, 1e-5) << c.t;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5) << c.t;
    EXPECT_NEAR(got.a, c.expected.a, 1e-5) << c.t;
  }
}

// Guards the degenerate cases: no keys at all, or two keys at one time, must not divide by zero.
TEST(ColorGradient, NoKeysOrKeysAtOneTimeStayFinite) {
  ColorGradient empty;
  EXPECT_EQ(empty.Evaluate(0.3f), Color::white());

  ColorGradient same_time;
  same_time.colorKeys = {{Color(0, 1, 0, 1), 0.5f}, {Color(1, 0, 0, 1), 0.5f}};
  Color c = same_time.Evaluate(0.5f);
  EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g));
  EXPECT_EQ(same_time.Evaluate(0.9f).a, 1.0f);
}

}  // namespace
}  // namespace sprout::engine
