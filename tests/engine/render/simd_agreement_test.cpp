// The vectorised span loops must give exactly the pixels of the one-pixel code they replace.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/blend.h"
#include "engine/render/texture.h"
#include "engine/render/texture_sampler.h"

namespace sprout::engine {
namespace {

std::uint8_t noise(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<std::uint8_t>(seed >> 16);
}

// Catches rounding or weight drift in the vectorised bilinear row loop (off-by-one values that
// tolerant image comparisons would let through).
TEST(RenderSimd, BilinearRowSpanEqualsSinglePixelSampling) {
  unsigned seed = 1;
  Image img(37, 11);
  for (int i = 0; i < 37 * 11; ++i) {
    img.pixels()[i] = {noise(seed), noise(seed), noise(seed), noise(seed)};
  }
  for (WrapMode wrap : {WrapMode::Clamp, WrapMode::Repeat}) {
    auto tex = Texture::from_image(img);
    tex->set_filter_mode(FilterMode::Bilinear);
    tex->set_wrap_mode(wrap);
    TexelSampler smp = TexelSampler::of(tex.get());
    const std::int64_t starts[] = {-3 * 65536 + 1234, 0, 32768, 5 * 65536 + 777};
    const std::int64_t steps[] = {65536, 40000, 98765, 3 * 65536 + 5, 12345};
    for (std::int64_t s0 : starts) {
      for (std::int64_t ds : steps) {
        std::int64_t t = 3 * 65536 + noise(seed) * 256 + noise(seed);
        std::vector<Color32> span(60);
        smp.sample_span(s0, t, ds, 0, 60, span.data());
        for (int i = 0; i < 60; ++i) {
          ASSERT_EQ(span[i], smp.sample(s0 + i * ds, t)) << "s0 " << s0 << " ds " << ds << " i " << i;
        }
      }
    }
  }
}

// Catches the vectorised blends disagreeing with the pixel-at-a-time tail.
TEST(RenderSimd, RowBlendsIndependentOfRowLength) {
  unsigned seed = 9;
  std::vector<Color32> src(67), dst(67);
  for (int i = 0; i < 67; ++i) {
    src[i] = {noise(seed), noise(seed), noise(seed), noise(seed)};
    dst[i] = {noise(seed), noise(seed), noise(seed), noise(seed)};
  }
  src[5].a = 255;
  src[6].a = 0;
  for (BlendState state : {BlendState::alpha(), BlendState::premultiplied(), BlendState::additive(),
                           BlendState{BlendFactor::DstColor, BlendFactor::SrcAlpha}}) {
    BlendRowFn fn = select_blend_row(state);
    std::vector<Color32> whole = dst, single = dst;
    fn(whole.data(), src.data(), 67, state);
    for (int i = 0; i < 67; ++i) fn(single.data() + i, src.data() + i, 1, state);
    EXPECT_EQ(whole, single) << int(state.src) << "/" << int(state.dst);
  }
}

}  // namespace
}  // namespace sprout::engine
