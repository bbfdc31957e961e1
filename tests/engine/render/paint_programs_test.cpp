// The additions the painters and masks draw with: immediate triangle lists and strips, object
// and world positions in fragment programs, the pen program, and per-renderer property blocks.
#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include "engine/render/immediate_draw.h"
#include "engine/render/material.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_registry.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

// Catches triangle lists that draw only their first triangle and strips that drop or
// mis-wind every other triangle (back faces culled, so a flipped one leaves a hole).
TEST(RenderPaintPrograms, TriangleListsAndStripsDrawEveryTriangle) {
  struct Case {
    PrimitiveMode mode;
    std::vector<glm::vec2> points;
  };
  const Case cases[] = {
      {PrimitiveMode::Triangles, {{0, 0}, {4, 0}, {4, 4}, {0, 0}, {4, 4}, {0, 4}}},
      {PrimitiveMode::TriangleStrip, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto rt = RenderTexture::create(4, 4);
    ImmediateDraw gl(*rt);
    Material m = test::flat_material({1, 1, 1, 1}, BlendState::opaque());
    m.set_float("_CullMode", 0.0f);
    gl.set_pass(m);
    gl.begin(c.mode);
    for (glm::vec2 p : c.points) gl.vertex(p.x, p.y);
    ASSERT_TRUE(gl.end());
    EXPECT_EQ(test::coverage_map(rt->image()), "####\n####\n####\n####\n");
  }
  // Both strip triangles wind alike: culling one face keeps both or neither.
  for (float cull : {1.0f, 2.0f}) {
    auto rt = RenderTexture::create(4, 4);
    ImmediateDraw gl(*rt);
    Material m = test::flat_material({1, 1, 1, 1}, BlendState::opaque());
    m.set_float("_CullMode", cull);
    gl.set_pass(m);
    gl.begin(PrimitiveMode::TriangleStrip);
    for (glm::vec2 p : {glm::vec2{0, 0}, glm::vec2{4, 0}, glm::vec2{0, 4}, glm::vec2{4, 4}}) gl.vertex(p.x, p.y);
    gl.end();
    std::string map = test::coverage_map(rt->image());
    EXPECT_TRUE(map == "####\n####\n####\n####\n" || map == "....\n....\n....\n....\n") << map;
  }
}

// Catches positions that are not interpolated (or not through the object matrix) for
// programs that ask for them, on both the pixel and the clip path and on upright rectangles.
TEST(RenderPaintPrograms, FragmentsSeeObjectAndWorldPositions) {
  ShaderProgram p;
  p.needs_position = true;
  p.blend = BlendState::opaque();
  p.fragment = [](const FragmentInput& in, Color& out) {
    out = {in.object.x / 8.0f, in.world.x / 16.0f, 0.0f, 1.0f};
    return true;
  };
  ShaderRegistry::register_shader("Test/Position", p);
  Material m("Test/Position");
  for (VertexSpace space : {VertexSpace::Pixels, VertexSpace::Clip}) {
    SCOPED_TRACE(static_cast<int>(space));
    auto rt = RenderTexture::create(8, 1);
    Rasterizer r(rt->target());
    r.set_object_to_world(glm::translate(glm::mat4(1.0f), glm::vec3(8.0f, 0.0f, 0.0f)));
    auto at = [&](float x, float y) {
      Vertex v;
      v.position = space == VertexSpace::Pixels ? glm::vec4(x, y, 0, 1) : glm::vec4(x / 4.0f - 1.0f, 1.0f - 2.0f * y, 0, 1);
      v.object = {x, y, 0};
      return v;
    };
    const Vertex quad[4] = {at(0, 0), at(8, 0), at(8, 1), at(0, 1)};
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(r.draw(quad, idx, m, space));
    // Pixel 2's centre is at object x 2.5 and world x 10.5.
    Color32 px = rt->image().get_pixel(2, 0);
    EXPECT_NEAR(px.r, 2.5f / 8.0f * 255.0f, 1.5f);
    EXPECT_NEAR(px.g, 10.5f / 16.0f * 255.0f, 1.5f);
  }
}

// Catches the pen's cut-off and colour factor: below "_Cutoff" nothing is written; with
// "_FactorA" 1 the brush's shape is painted in the pen colour, with 0 its own colours.
TEST(RenderPaintPrograms, PenProgramCutsOffAndMixesColours) {
  auto brush = test::texture_of({{{0, 255, 0, 255}, {0, 255, 0, 20}}});
  struct Case {
    float factor, cutoff;
    Color pen;
    Color32 left, right;
  };
  const Color red{1, 0, 0, 1}, white = Color::white();
  const Case cases[] = {
      {1.0f, 0.0f, red, {255, 0, 0, 255}, {255, 0, 0, 20}},
      {0.0f, 0.0f, white, {0, 255, 0, 255}, {0, 255, 0, 20}},
      {1.0f, 0.5f, red, {255, 0, 0, 255}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor * 10 + c.cutoff);
    auto rt = RenderTexture::create(2, 1);
    Material pen("Sprout/Painter/Pen");
    pen.set_color("_Color", c.pen);
    pen.set_float("_FactorA", c.factor);
    pen.set_float("_Cutoff", c.cutoff);
    pen.set_float("_BlendSrc", 1.0f);
    pen.set_float("_BlendDst", 0.0f);
    ImmediateDraw gl(*rt);
    ASSERT_TRUE(gl.draw_texture({0, 0, 2, 1}, *brush, &pen));
    EXPECT_LE(test::max_channel_diff(rt->image().get_pixel(0, 0), c.left), 1);
    EXPECT_LE(test::max_channel_diff(rt->image().get_pixel(1, 0), c.right), 1);
  }
}

// Catches property blocks that leak into the shared material or into other renderers, and
// own-material copies that lose the block.
TEST(RenderPaintPrograms, PropertyBlocksStayWithTheirRenderer) {
  auto shared = std::make_shared<Material>("Sprites/Default");
  shared->set_color("_Color", {1, 1, 1, 1});
  SpriteRenderer a, b;
  a.set_material(shared);
  b.set_material(shared);
  Material block;
  block.set_color("_Color", {1, 0, 0, 1});
  a.set_property_block(block);
  EXPECT_TRUE(a.has_property_block());
  EXPECT_FALSE(b.has_property_block());
  EXPECT_EQ(shared->get_color("_Color"), Color::white());
  Material drawn = *shared;
  drawn.copy_properties_from(a.property_block());
  EXPECT_EQ(drawn.get_color("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(drawn.shader_name(), "Sprites/Default");
  a.clear_property_block();
  EXPECT_FALSE(a.has_property_block());
}

}  // namespace
}  // namespace sprout::engine
