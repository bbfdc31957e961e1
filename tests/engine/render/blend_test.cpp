// Blend factors as the rasteriser applies them: every factor pair against a reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/blend.h"
#include "engine/render/rasterizer.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

// Written out here independently of the engine: result = s*F(src) + d*F(dst), clamped.
double reference_factor(int f, const double s[4], const double d[4], int c) {
  switch (f) {
    case 0: return 0;
    case 1: return 1;
    case 2: return d[c];
    case 3: return s[c];
    case 4: return 1 - d[c];
    case 5: return s[3];
    case 6: return 1 - s[c];
    case 7: return d[3];
    case 8: return 1 - d[3];
    case 9: return c == 3 ? 1 : std::min(s[3], 1 - d[3]);
    case 10: return 1 - s[3];
  }
  return -1;
}

Color32 reference_blend(Color32 src, Color32 dst, int sf, int df) {
  double s[4] = {src.r / 255.0, src.g / 255.0, src.b / 255.0, src.a / 255.0};
  double d[4] = {dst.r / 255.0, dst.g / 255.0, dst.b / 255.0, dst.a / 255.0};
  std::uint8_t out[4];
  for (int c = 0; c < 4; ++c) {
    double v = s[c] * reference_factor(sf, s, d, c) + d[c] * reference_factor(df, s, d, c);
    out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  }
  return {out[0], out[1], out[2], out[3]};
}

Color32 draw_over(Color src, Color32 dst, BlendState blend) {
  Image target(4, 4, dst);
  Rasterizer r(target);
  Material m = test::flat_material(src, blend);
  EXPECT_TRUE(r.draw_quad({0, 0, 4, 4}, m));
  return target.get_pixel(2, 1);
}

// Catches a wrong factor, a swapped numbering or a broken fast path for any of the 121 pairs.
TEST(RenderBlend, EveryFactorPairMatchesReference) {
  struct Colours {
    Color src;
    Color32 dst;
  } colour_sets[] = {
      {{0.8f, 0.4f, 0.2f, 0.6f}, {64, 128, 191, 128}},
      {{1.0f, 0.9f, 0.1f, 0.25f}, {250, 20, 200, 230}},
      {{0.3f, 0.6f, 0.9f, 1.0f}, {10, 240, 120, 0}},
  };
  for (const Colours& cs : colour_sets) {
    Color32 src8 = cs.src.to_color32();
    for (int sf = 0; sf <= 10; ++sf) {
      for (int df = 0; df <= 10; ++df) {
        BlendState state{static_cast<BlendFactor>(sf), static_cast<BlendFactor>(df)};
        Color32 got = draw_over(cs.src, cs.dst, state);
        Color32 want = reference_blend(src8, cs.dst, sf, df);
        EXPECT_LE(test::max_channel_diff(got, want), 1)
            << "src factor " << sf << " dst factor " << df << " got " << int(got.r) << ","
            << int(got.g) << "," << int(got.b) << "," << int(got.a) << " want " << int(want.r)
            << "," << int(want.g) << "," << int(want.b) << "," << int(want.a);
      }
    }
  }
}

// Anchors the reference itself with hand-computed results of the pairs content uses most.
TEST(RenderBlend, KnownResults) {
  struct Case {
    BlendState state;
    Color src;
    Color32 dst;
    Color32 want;
  } cases[] = {
      // Half-transparent red over opaque blue.
      {BlendState::alpha(), {1, 0, 0, 0.5f}, {0, 0, 255, 255}, {128, 0, 127, 191}},
      // Additive saturates.
      {BlendState::additive(), {0.5f, 0.5f, 0.5f, 0.5f}, {192, 192, 0, 192}, {255, 255, 128, 255}},
      // Multiply.
      {{BlendFactor::DstColor, BlendFactor::Zero}, {0.5f, 1, 0, 1}, {255, 128, 128, 255}, {128, 128, 0, 255}},
      // Premultiplied: src + dst * (1 - a).
      {BlendState::premultiplied(), {0.25f, 0, 0, 0.5f}, {0, 200, 0, 255}, {64, 100, 0, 255}},
      // Saturate: rgb factor min(as, 1 - ad) = 0.5, alpha factor 1.
      {{BlendFactor::SrcAlphaSaturate, BlendFactor::One}, {1, 1, 1, 0.75f}, {0, 0, 0, 128}, {127, 127, 127, 255}},
      // Erase by destination alpha.
      {{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}, {0, 0, 0, 1}, {90, 90, 90, 255}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Color32 got = draw_over(c.src, c.dst, c.state);
    EXPECT_LE(test::max_channel_diff(got, c.want), 1)
        << int(c.state.src) << "/" << int(c.state.dst) << " got " << int(got.r) << "," << int(got.g)
        << "," << int(got.b) << "," << int(got.a);
  }
}

// Catches material blend numbers being ignored or misread (out-of-range numbers fall back).
TEST(RenderBlend, MaterialNumbersSelectFactors) {
  EXPECT_EQ(blend_factor_from_number(5.0f, BlendFactor::One), BlendFactor::SrcAlpha);
  EXPECT_EQ(blend_factor_from_number(10.0f, BlendFactor::One), BlendFactor::OneMinusSrcAlpha);
  EXPECT_EQ(blend_factor_from_number(0.0f, BlendFactor::One), BlendFactor::Zero);
  EXPECT_EQ(blend_factor_from_number(11.0f, BlendFactor::One), BlendFactor::One);
  EXPECT_EQ(blend_factor_from_number(-1.0f, BlendFactor::Zero), BlendFactor::Zero);
  EXPECT_EQ(blend_factor_from_number(2.5f, BlendFactor::Zero), BlendFactor::Zero);
}

}  // namespace
}  // namespace sprout::engine
