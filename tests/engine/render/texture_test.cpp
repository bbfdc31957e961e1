// Texture sampling (wrap, filter, orientation), CPU pixel access and render textures.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

const Color32 kA{10, 0, 0, 255}, kB{20, 0, 0, 255}, kC{30, 0, 0, 255}, kD{40, 0, 0, 255};

float red_at(const Texture& t, float u, float v) { return t.sample(u, v).r * 255.0f; }

// Catches wrong wrap arithmetic (negative coordinates, exact borders) for point sampling.
TEST(RenderTexture, PointSamplingWraps) {
  auto tex = test::texture_of({{kA, kB, kC, kD}}, FilterMode::Point, WrapMode::Repeat);
  struct Case {
    float u;
    float repeat_red, clamp_red;
  } cases[] = {
      {0.125f, 10, 10}, {0.375f, 20, 20}, {0.999f, 40, 40}, {1.125f, 10, 40},
      {-0.125f, 40, 10}, {-1.875f, 10, 10}, {2.625f, 30, 40}, {1.0f, 10, 40},
  };
  for (const Case& c : cases) {
    tex->set_wrap_mode(WrapMode::Repeat);
    EXPECT_NEAR(red_at(*tex, c.u, 0.5f), c.repeat_red, 0.01f) << "repeat u=" << c.u;
    tex->set_wrap_mode(WrapMode::Clamp);
    EXPECT_NEAR(red_at(*tex, c.u, 0.5f), c.clamp_red, 0.01f) << "clamp u=" << c.u;
  }
}

// Catches bilinear weights that are off by half a texel or that ignore the wrap mode at borders.
TEST(RenderTexture, BilinearSamplingBlendsNeighbours) {
  const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255};
  auto tex = test::texture_of({{black, white}}, FilterMode::Bilinear, WrapMode::Clamp);
  struct Case {
    float u;
    float clamp_red, repeat_red;
  } cases[] = {
      {0.25f, 0, 0},         // texel centre
      {0.75f, 255, 255},     // texel centre
      {0.5f, 127.5f, 127.5f},
      {0.375f, 63.75f, 63.75f},
      {0.0f, 0, 127.5f},     // border: clamp keeps black, repeat mixes in the far texel
      {1.0f, 255, 127.5f},
  };
  for (const Case& c : cases) {
    tex->set_wrap_mode(WrapMode::Clamp);
    EXPECT_NEAR(red_at(*tex, c.u, 0.5f), c.clamp_red, 1.5f) << "clamp u=" << c.u;
    tex->set_wrap_mode(WrapMode::Repeat);
    EXPECT_NEAR(red_at(*tex, c.u, 0.5f), c.repeat_red, 1.5f) << "repeat u=" << c.u;
  }
}

// Catches v running the wrong way: v up means v near 1 reads the top image row.
TEST(RenderTexture, VPointsUp) {
  auto tex = test::texture_of({{kA}, {kB}, {kC}, {kD}}, FilterMode::Point, WrapMode::Clamp);
  EXPECT_NEAR(red_at(*tex, 0.5f, 0.99f), 10, 0.01f);
  EXPECT_NEAR(red_at(*tex, 0.5f, 0.6f), 20, 0.01f);
  EXPECT_NEAR(red_at(*tex, 0.5f, 0.01f), 40, 0.01f);
}

// Catches the readable flag being ignored by CPU access, or wrongly blocking sampling.
TEST(RenderTexture, ReadableFlagGuardsCpuAccess) {
  ScopedLogCapture log;
  auto tex = test::texture_of({{kA, kB}});
  tex->set_name("locked");
  tex->set_readable(false);
  EXPECT_EQ(tex->get_pixel(0, 0), Color::clear());
  EXPECT_FALSE(tex->set_pixel(0, 0, Color::white()));
  EXPECT_TRUE(tex->encode_to_png().empty());
  EXPECT_TRUE(log->contains("locked"));
  EXPECT_NEAR(red_at(*tex, 0.25f, 0.5f), 10, 0.01f);

  tex->set_readable(true);
  EXPECT_TRUE(tex->set_pixel(1, 0, Color::white()));
  EXPECT_EQ(tex->get_pixel(1, 0), Color::white());
  EXPECT_FALSE(tex->encode_to_png().empty());
}

// Catches read-back copying the wrong region or rows, or writing outside the destination.
TEST(RenderTexture, RenderTextureClearAndReadBack) {
  auto rt = RenderTexture::create(6, 4, "canvas");
  EXPECT_TRUE(rt->is_render_texture());
  EXPECT_EQ(rt->read_pixels().get_pixel(5, 3), (Color32{0, 0, 0, 0}));
  rt->clear({1, 0, 0, 1});
  rt->target().fill_rect({2, 1, 2, 2}, {0, 255, 0, 255});

  Image part = rt->read_pixels({1, 1, 2, 2});
  EXPECT_EQ(test::coverage_map(part, {255, 0, 0, 255}), ".#\n.#\n");

  auto tex = Texture::create(3, 3, {0, 0, 255, 255});
  ASSERT_TRUE(tex->read_pixels(*rt, {2, 1, 4, 4}, 1, 1));  // clipped to both sides
  EXPECT_EQ(test::coverage_map(tex->image(), {0, 0, 255, 255}), "...\n.##\n.##\n");
  EXPECT_EQ(tex->image().get_pixel(1, 1), (Color32{0, 255, 0, 255}));
}

}  // namespace
}  // namespace sprout::engine
