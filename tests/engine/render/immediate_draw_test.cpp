// Immediate-mode drawing into render textures, and blits.
#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/blit.h"
#include "engine/render/immediate_draw.h"
#include "engine/render/render_texture.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kNone{0, 0, 0, 0};

std::shared_ptr<Texture> quadrants() { return test::texture_of({{kRed, kGreen}, {kBlue, kWhite}}); }

// Catches a pixel matrix that is off by a pixel, flipped, or scaled: a texture drawn at an
// integer rect lands exactly there, upright.
TEST(RenderImmediate, DrawTextureInPixelSpace) {
  auto rt = RenderTexture::create(8, 6);
  ImmediateDraw gl(*rt);
  auto tex = quadrants();
  ASSERT_TRUE(gl.draw_texture({2, 1, 4, 4}, *tex));
  const Image& img = rt->image();
  EXPECT_EQ(test::coverage_map(img),
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n");
  EXPECT_EQ(img.get_pixel(2, 1), kRed);
  EXPECT_EQ(img.get_pixel(5, 1), kGreen);
  EXPECT_EQ(img.get_pixel(2, 4), kBlue);
  EXPECT_EQ(img.get_pixel(5, 4), kWhite);
}

// Catches begin/end quads, tex_coord/colour state or the matrix stack misbehaving.
TEST(RenderImmediate, QuadsAndMatrixStack) {
  auto rt = RenderTexture::create(8, 4);
  ImmediateDraw gl(*rt);
  Material m("Unlit/Texture");
  m.set_main_texture(quadrants());
  gl.set_pass(m);
  gl.push_matrix();
  gl.mult_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(4, 0, 0)));
  gl.begin(PrimitiveMode::Quads);
  gl.tex_coord(0, 1);
  gl.vertex(0, 0);
  gl.tex_coord(1, 1);
  gl.vertex(2, 0);
  gl.tex_coord(1, 0);
  gl.vertex(2, 2);
  gl.tex_coord(0, 0);
  gl.vertex(0, 2);
  ASSERT_TRUE(gl.end());
  gl.pop_matrix();
  EXPECT_EQ(gl.model_view(), glm::mat4(1.0f));
  const Image& img = rt->image();
  EXPECT_EQ(img.get_pixel(4, 0), kRed);
  EXPECT_EQ(img.get_pixel(5, 0), kGreen);
  EXPECT_EQ(img.get_pixel(4, 1), kBlue);
  EXPECT_EQ(img.get_pixel(5, 1), kWhite);
  EXPECT_EQ(img.get_pixel(0, 0), kNone);
  EXPECT_EQ(img.get_pixel(6, 0), kNone);

  ScopedLogCapture log;
  ImmediateDraw fresh(*rt);
  fresh.begin(PrimitiveMode::Triangles);
  fresh.vertex(0, 0);
  EXPECT_FALSE(fresh.end());  // no pass set
}

// Catches load_ortho using the pixel orientation (y down) instead of (0,0) at the bottom-left.
TEST(RenderImmediate, OrthoUnitSquareHasOriginBottomLeft) {
  auto rt = RenderTexture::create(4, 4);
  ImmediateDraw gl(*rt);
  gl.load_ortho();
  Material m = test::flat_material({1, 1, 1, 1}, BlendState::opaque());
  Vertex v[4] = {{{0, 0, 0, 1}}, {{0.5f, 0, 0, 1}}, {{0.5f, 0.5f, 0, 1}}, {{0, 0.5f, 0, 1}}};
  const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(gl.draw_triangles(v, idx, m));
  EXPECT_EQ(test::coverage_map(rt->image()), "....\n....\n##..\n##..\n");
}

// Catches blits that shift, flip or fail to scale, or that ignore the material.
TEST(RenderImmediate, BlitCopiesScalesAndTints) {
  auto src = quadrants();
  auto same = RenderTexture::create(2, 2);
  ASSERT_TRUE(blit(src.get(), *same));
  EXPECT_TRUE(same->image() == src->image());

  auto big = RenderTexture::create(4, 4);
  ASSERT_TRUE(blit(src.get(), *big));
  EXPECT_EQ(big->image().get_pixel(1, 1), kRed);
  EXPECT_EQ(big->image().get_pixel(2, 1), kGreen);
  EXPECT_EQ(big->image().get_pixel(1, 2), kBlue);
  EXPECT_EQ(big->image().get_pixel(3, 3), kWhite);

  Material half("Sprites/Default");
  half.set_color("_Color", {1, 1, 1, 0.5f});
  auto over = RenderTexture::create(2, 2);
  over->clear(Color::black());
  ASSERT_TRUE(blit(src.get(), *over, &half));
  EXPECT_LE(test::max_channel_diff(over->image().get_pixel(0, 0), {128, 0, 0, 191}), 1);

  // A render texture can be the source of another blit.
  auto copy = RenderTexture::create(4, 4);
  ASSERT_TRUE(blit(big.get(), *copy));
  EXPECT_TRUE(copy->image() == big->image());
}

}  // namespace
}  // namespace sprout::engine
