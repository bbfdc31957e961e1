// Rasteriser coverage, orientation, interpolation, clipping and shader paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/rasterizer.h"
#include "engine/render/shader_registry.h"
#include "render_fixtures.h"

namespace sprout::engine {
namespace {

constexpr Color32 kBlack{0, 0, 0, 0};

// Additive flat colour: a pixel covered n times reads n * 32.
Material additive_32() {
  return test::flat_material({32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 32 / 255.0f},
                             BlendState::additive());
}

Vertex px(float x, float y, glm::vec2 uv = {0, 0}, Color c = Color::white()) {
  return {{x, y, 0, 1}, uv, c};
}

// Every pixel of `img` inside `region` must read exactly 32 (covered once), and 0 outside.
void expect_covered_once(const Image& img, RectInt region) {
  int wrong = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      bool inside = x >= region.x && x < region.x_max() && y >= region.y && y < region.y_max();
      std::uint8_t want = inside ? 32 : 0;
      if (img.get_pixel(x, y).r != want && wrong++ < 10) {
        ADD_FAILURE() << "pixel " << x << "," << y << " = " << int(img.get_pixel(x, y).r)
                      << " want " << int(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Catches fill-rule faults on quad edges (centres on edges, fractional edges, off-target parts)
// in both the rectangle path and the triangle path.
TEST(RenderRaster, QuadCoversExactlyTheCentresInside) {
  struct Case {
    Rect rect;
    RectInt covered;
  } cases[] = {
      {{1.5f, 2.25f, 3.0f, 2.5f}, {1, 2, 3, 3}},
      {{0, 0, 4, 4}, {0, 0, 4, 4}},
      {{2.5f, 2.5f, 1, 1}, {2, 2, 1, 1}},       // centres on the left/top edge are in
      {{0.6f, 0.6f, 0.8f, 0.8f}, {0, 0, 0, 0}}, // no centre inside
      {{-3, -3, 5.5f, 4.6f}, {0, 0, 2, 2}},
      {{5.5f, 6.5f, 10, 10}, {5, 6, 3, 2}},
  };
  Material m = additive_32();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.x << "," << c.rect.y << " " << c.rect.width
                                    << "x" << c.rect.height);
    Image fast(8, 8);
    Rasterizer rf(fast);
    ASSERT_TRUE(rf.draw_quad(c.rect, m));
    expect_covered_once(fast, c.covered);

    const Rect& r = c.rect;
    Vertex v[4] = {px(r.x, r.y), px(r.x_max(), r.y), px(r.x_max(), r.y_max()), px(r.x, r.y_max())};
    const std::uint32_t diag_a[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const std::uint32_t diag_b[2][3] = {{0, 1, 3}, {1, 2, 3}};
    for (const auto* split : {diag_a, diag_b}) {
      Image slow(8, 8);
      Rasterizer rs(slow);
      // One triangle per draw, so the pair is never merged into a rectangle.
      ASSERT_TRUE(rs.draw(v, split[0], m, VertexSpace::Pixels));
      ASSERT_TRUE(rs.draw(v, split[1], m, VertexSpace::Pixels));
      EXPECT_EQ(rs.stats().upright_quads, 0u);
      expect_covered_once(slow, c.covered);
    }
  }
}

// Catches cracks and double coverage on shared edges of an irregular mesh, including vertices
// exactly on pixel centres and edges through them.
TEST(RenderRaster, JitteredGridCoversEveryPixelOnce) {
  const int size = 48, cells = 6;
  const float step = static_cast<float>(size) / cells;
  const float jitters[] = {0.0f, 0.5f, -0.5f, 0.25f, 1.5f, -2.5f, 0.37f, -1.0f, 2.0f};
  std::vector<Vertex> verts;
  unsigned seed = 7;
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      float x = i * step, y = j * step;
      if (i > 0 && i < cells && j > 0 && j < cells) {
        seed = seed * 1103515245u + 12345u;
        x += jitters[(seed >> 16) % 9];
        seed = seed * 1103515245u + 12345u;
        y += jitters[(seed >> 16) % 9];
      }
      verts.push_back(px(x, y));
    }
  }
  std::vector<std::uint32_t> idx;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      std::uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      if ((i + j) % 2) {
        idx.insert(idx.end(), {a, b, d, a, d, c});
      } else {
        idx.insert(idx.end(), {a, b, c, b, d, c});
      }
    }
  }
  Image img(size, size);
  Rasterizer r(img);
  ASSERT_TRUE(r.draw(verts, idx, additive_32(), VertexSpace::Pixels));
  expect_covered_once(img, {0, 0, size, size});
}

// Catches tie-breaking faults where many edges meet in one pixel centre.
TEST(RenderRaster, FanAroundPixelCentreCoversEveryPixelOnce) {
  const int size = 48;
  std::vector<Vertex> verts = {px(24.5f, 24.5f)};
  // Rim along the border, clockwise from the top-left corner, with the corners included.
  for (int i = 0; i < 8; ++i) verts.push_back(px(i * 6.0f, 0));
  for (int i = 0; i < 8; ++i) verts.push_back(px(48, i * 6.0f));
  for (int i = 0; i < 8; ++i) verts.push_back(px(48 - i * 6.0f, 48));
  for (int i = 0; i < 8; ++i) verts.push_back(px(0, 48 - i * 6.0f));
  std::vector<std::uint32_t> idx;
  const std::uint32_t rim = static_cast<std::uint32_t>(verts.size() - 1);
  for (std::uint32_t i = 0; i < rim; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % rim});
  Image img(size, size);
  Rasterizer r(img);
  ASSERT_TRUE(r.draw(verts, idx, additive_32(), VertexSpace::Pixels));
  expect_covered_once(img, {0, 0, size, size});
}

// Catches clipping faults (near plane, guard band) that open cracks or overlap: a perspective
// view of a tilted plane that fills the view and also extends behind the camera.
TEST(RenderRaster, ClippedPerspectivePlaneCoversEveryPixelOnce) {
  Mesh mesh;
  const int n = 20;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      float x = -10.0f + i, y = -10.0f + j;
      mesh.vertices.push_back({x, y, -1.0f + 0.5f * y});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
    }
  }
  glm::mat4 proj = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
  Image img(40, 40);
  Rasterizer r(img);
  ASSERT_TRUE(r.draw_mesh(mesh, proj, additive_32()));
  expect_covered_once(img, {0, 0, 40, 40});
}

// Catches huge or non-finite pixel coordinates overflowing the edge arithmetic or crashing.
TEST(RenderRaster, FarAndBrokenVerticesAreClipped) {
  Image img(16, 16);
  Rasterizer r(img);
  Vertex big[3] = {px(-1e6f, -1e6f), px(1e6f, -1e6f), px(0, 1e6f)};
  const std::uint32_t tri[3] = {0, 1, 2};
  ASSERT_TRUE(r.draw(big, tri, additive_32(), VertexSpace::Pixels));
  expect_covered_once(img, {0, 0, 16, 16});

  Vertex broken[3] = {px(NAN, 0), px(10, 0), px(0, 10)};
  Image untouched(16, 16);
  Rasterizer r2(untouched);
  EXPECT_TRUE(r2.draw(broken, tri, additive_32(), VertexSpace::Pixels));
  EXPECT_EQ(test::coverage_map(untouched).find('#'), std::string::npos);
}

// Catches a flipped v axis: v up must land at the top of the target, in pixel space and
// through a y-up camera matrix alike.
TEST(RenderRaster, TextureAppearsUprightInPixelSpaceAndThroughCamera) {
  const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  auto tex = test::texture_of({{red, green}, {blue, white}});
  Material m("Unlit/Texture");
  m.set_main_texture(tex);

  Image a(4, 4);
  Rasterizer ra(a);
  ASSERT_TRUE(ra.draw_quad({0, 0, 4, 4}, m));
  EXPECT_EQ(a.get_pixel(0, 0), red);
  EXPECT_EQ(a.get_pixel(3, 0), green);
  EXPECT_EQ(a.get_pixel(0, 3), blue);
  EXPECT_EQ(a.get_pixel(3, 3), white);

  Image b(4, 4);
  Rasterizer rb(b);
  ASSERT_TRUE(rb.draw_mesh(Mesh::quad({-1, -1, 2, 2}), glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f), m));
  EXPECT_TRUE(a == b) << test::coverage_map(b);
}

// Catches affine-only interpolation under perspective: the texture's middle must sit where
// the quad's 3D middle projects, not halfway across its screen width.
TEST(RenderRaster, PerspectiveCorrectTextureCoordinates) {
  const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255};
  Material m("Unlit/Texture");
  m.set_main_texture(test::texture_of({{black, white}}));
  Mesh quad;
  quad.vertices = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -3}, {1, -1, -3}};
  quad.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  quad.triangles = {0, 1, 2, 2, 3, 0};
  Image img(60, 60);
  Rasterizer r(img);
  ASSERT_TRUE(r.draw_mesh(quad, glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f), m));
  // The 3D midpoint (0, 0, -2) projects to the centre column; affine would switch near x = 20.
  int first_white = -1;
  for (int x = 0; x < 60; ++x) {
    if (img.get_pixel(x, 30) == white) {
      first_white = x;
      break;
    }
  }
  EXPECT_NEAR(first_white, 30, 1);
  EXPECT_EQ(img.get_pixel(24, 30), black);
}

// Catches the rectangle fast path drifting from what the triangles would draw: scaled,
// bilinear, tiled, blended.
TEST(RenderRaster, RectanglePathMatchesTrianglePath) {
  Image src(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      src.set_pixel(x, y, {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 120),
                           static_cast<std::uint8_t>(200 - x * 30),
                           static_cast<std::uint8_t>(60 + x * 40 + y * 10)});
    }
  }
  struct Case {
    Rect rect;
    Rect uv;
    FilterMode filter;
    WrapMode wrap;
    const char* shader;
  } cases[] = {
      {{1.3f, 2.7f, 17.4f, 9.1f}, {0, 0, 1, 1}, FilterMode::Bilinear, WrapMode::Clamp, "Sprites/Default"},
      {{0, 0, 24, 16}, {-0.5f, 0.25f, 2.5f, 1.5f}, FilterMode::Bilinear, WrapMode::Repeat, "UI/Default"},
      {{2, 1, 15, 9}, {0, 0, 3, 3}, FilterMode::Point, WrapMode::Repeat, "Unlit/Texture"},
      {{3, 3, 5, 3}, {0, 0, 1, 1}, FilterMode::Point, WrapMode::Clamp, "Sprites/Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    auto tex = Texture::from_image(src);
    tex->set_filter_mode(c.filter);
    tex->set_wrap_mode(c.wrap);
    Material m(c.shader);
    m.set_main_texture(tex);
    m.set_color("_Color", {0.9f, 0.8f, 1.0f, 0.7f});
    Image fast(24, 16, {30, 60, 90, 200});
    Image slow = fast;
    Rasterizer rf(fast), rs(slow);
    ASSERT_TRUE(rf.draw_quad(c.rect, m, {1, 1, 0.5f, 1}, c.uv));
    EXPECT_EQ(rf.stats().upright_quads, 1u);
    const Rect& r = c.rect;
    const Rect& uv = c.uv;
    Color col{1, 1, 0.5f, 1};
    Vertex v[4] = {px(r.x, r.y, {uv.x, uv.y_max()}, col), px(r.x_max(), r.y, {uv.x_max(), uv.y_max()}, col),
                   px(r.x_max(), r.y_max(), {uv.x_max(), uv.y}, col), px(r.x, r.y_max(), {uv.x, uv.y}, col)};
    const std::uint32_t t0[3] = {0, 1, 2}, t1[3] = {0, 2, 3};
    ASSERT_TRUE(rs.draw(v, t0, m, VertexSpace::Pixels));
    ASSERT_TRUE(rs.draw(v, t1, m, VertexSpace::Pixels));
    EXPECT_LE(test::max_image_diff(fast, slow), 1);
  }
}

// Catches the span fast path disagreeing with the per-pixel shader path on general triangles:
// rotated, perspective, upright and scaled, with varying vertex colours, tiled and filtered.
TEST(RenderRaster, FastPathMatchesPerPixelShader) {
  // The same program without its fast-path declaration runs the fragment function per pixel.
  ShaderProgram slow = *ShaderRegistry::find("Sprites/Default");
  slow.tint = nullptr;
  ShaderRegistry::register_shader("Test/SpritesPerPixel", slow);

  Image src(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      src.set_pixel(x, y, {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                           static_cast<std::uint8_t>((x * y * 13) & 0xFF),
                           static_cast<std::uint8_t>(255 - x * 20)});
    }
  }
  // A quad turned by 30 degrees around (20, 16), uv tiled twice; colours differ per corner.
  std::vector<Vertex> rotated;
  const float c = std::cos(0.5236f), s = std::sin(0.5236f);
  const glm::vec2 corners[4] = {{-12, -9}, {12, -9}, {12, 9}, {-12, 9}};
  const glm::vec2 uvs[4] = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
  const Color cols[4] = {{1, 1, 1, 1}, {1, 0.5f, 0.5f, 1}, {0.2f, 1, 1, 0.6f}, {1, 1, 0.3f, 1}};
  for (int i = 0; i < 4; ++i) {
    glm::vec2 p = corners[i];
    rotated.push_back(px(20 + p.x * c - p.y * s, 16 + p.x * s + p.y * c, uvs[i], cols[i]));
  }
  const std::uint32_t quad_idx[6] = {0, 1, 2, 0, 2, 3};

  Mesh tilted;
  tilted.vertices = {{-1, -1, -1.2f}, {-1, 1, -1.2f}, {1, 1, -3}, {1, -1, -3}};
  tilted.uv = {{0, 0}, {0, 1}, {1.5f, 1}, {1.5f, 0}};
  tilted.triangles = {0, 1, 2, 2, 3, 0};
  const glm::mat4 proj = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);

  for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
    SCOPED_TRACE(filter == FilterMode::Point ? "point" : "bilinear");
    auto tex = Texture::from_image(src);
    tex->set_filter_mode(filter);
    tex->set_wrap_mode(WrapMode::Repeat);
    Material fast("Sprites/Default"), per_pixel("Test/SpritesPerPixel");
    for (Material* m : {&fast, &per_pixel}) {
      m->set_main_texture(tex);
      m->set_color("_Color", {1, 0.9f, 0.8f, 0.9f});
    }
    Image a(40, 32, {20, 40, 60, 255}), b = a;
    Rasterizer ra(a), rb(b);
    ASSERT_TRUE(ra.draw(rotated, quad_idx, fast, VertexSpace::Pixels));
    ASSERT_TRUE(rb.draw(rotated, quad_idx, per_pixel, VertexSpace::Pixels));
    ASSERT_TRUE(ra.draw_mesh(tilted, proj, fast));
    ASSERT_TRUE(rb.draw_mesh(tilted, proj, per_pixel));
    // Upright and scaled: the row-constant sampling loop.
    ASSERT_TRUE(ra.draw_quad({3.3f, 2.1f, 31.0f, 23.0f}, fast, {1, 1, 1, 0.8f}, {0, 0, 1.5f, 1}));
    ASSERT_TRUE(rb.draw_quad({3.3f, 2.1f, 31.0f, 23.0f}, per_pixel, {1, 1, 1, 0.8f}, {0, 0, 1.5f, 1}));
    EXPECT_GT(ra.stats().pixels, 600u);
    // Point sampling may pick the neighbour texel where a coordinate sits on a texel border.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (test::max_channel_diff(a.get_pixel(x, y), b.get_pixel(x, y)) > 2) ++differing;
      }
    }
    EXPECT_LE(differing, 4);
  }
}

// Catches a 1:1 draw that resamples or shifts instead of copying texels exactly.
TEST(RenderRaster, OneToOneDrawCopiesTexels) {
  Image src(6, 4);
  for (int i = 0; i < 24; ++i) src.pixels()[i] = {static_cast<std::uint8_t>(i * 10), 7, 9, 255};
  for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
    auto tex = Texture::from_image(src);
    tex->set_filter_mode(filter);
    Material m("Unlit/Texture");
    m.set_main_texture(tex);
    Image target(10, 8);
    Rasterizer r(target);
    ASSERT_TRUE(r.draw_quad({3, 2, 6, 4}, m));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) ASSERT_EQ(target.get_pixel(3 + x, 2 + y), src.get_pixel(x, y));
    }
    EXPECT_EQ(target.get_pixel(2, 2), kBlack);
    EXPECT_EQ(target.get_pixel(9, 2), kBlack);
  }
}

// Catches vertex colours being dropped or not interpolated across a triangle.
TEST(RenderRaster, VertexColoursInterpolate) {
  Material m("Sprites/Default");
  Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  Vertex v[4] = {px(0, 0, {}, red), px(20, 0, {}, blue), px(20, 4, {}, blue), px(0, 4, {}, red)};
  const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  Image img(20, 4);
  Rasterizer r(img);
  ASSERT_TRUE(r.draw(v, idx, m, VertexSpace::Pixels));
  EXPECT_LE(test::max_channel_diff(img.get_pixel(0, 2), {249, 0, 6, 255}), 2);
  EXPECT_LE(test::max_channel_diff(img.get_pixel(19, 2), {6, 0, 249, 255}), 2);
  EXPECT_LE(test::max_channel_diff(img.get_pixel(10, 1), {121, 0, 134, 255}), 2);
}

// Catches reversed winding (y flip) or an ignored _CullMode.
TEST(RenderRaster, CullModeDropsFacesByWinding) {
  // Clockwise on the target (top-left, top-right, bottom-right): a front face.
  Vertex cw[3] = {px(0, 0), px(8, 0), px(8, 8)};
  Vertex ccw[3] = {px(0, 0), px(8, 8), px(8, 0)};
  const std::uint32_t tri[3] = {0, 1, 2};
  struct Case {
    float cull;
    bool front_drawn, back_drawn;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
  for (const Case& c : cases) {
    Material m = additive_32();
    m.set_float("_CullMode", c.cull);
    Image a(8, 8), b(8, 8);
    Rasterizer ra(a), rb(b);
    ra.draw(cw, tri, m, VertexSpace::Pixels);
    rb.draw(ccw, tri, m, VertexSpace::Pixels);
    EXPECT_EQ(a.get_pixel(6, 2).r == 32, c.front_drawn) << "cull " << c.cull;
    EXPECT_EQ(b.get_pixel(6, 2).r == 32, c.back_drawn) << "cull " << c.cull;
  }
  // Mesh::quad seen through a y-up camera is a front face too.
  Material back = additive_32();
  back.set_float("_CullMode", 2);
  Image img(4, 4);
  Rasterizer r(img);
  r.draw_mesh(Mesh::quad({-1, -1, 2, 2}), glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f), back);
  EXPECT_EQ(img.get_pixel(1, 1).r, 32);
}

// Catches the per-pixel shader path ignoring discards or handing fragments a wrong
// destination pixel.
TEST(RenderRaster, CustomShaderDiscardsAndReadsDestination) {
  ShaderProgram p;
  p.fragment = [](const FragmentInput& in, Color& out) {
    Color tex = in.main_texture->sample(in.uv.x, in.uv.y);
    if (tex.a < in.material->get_float(ShaderProperty::Cutoff, 0.5f)) return false;
    Color dst = in.destination->to_color();
    out = {1 - dst.r, 1 - dst.g, 1 - dst.b, 1};
    return true;
  };
  ShaderRegistry::register_shader("Test/InvertWhereOpaque", p);
  const Color32 on{255, 255, 255, 255}, off{255, 255, 255, 0};
  Material m("Test/InvertWhereOpaque");
  m.set_main_texture(test::texture_of({{on, off}, {off, on}}));
  m.set_float("_Cutoff", 0.5f);
  Image img(4, 4, {200, 100, 50, 255});
  Rasterizer r(img);
  ASSERT_TRUE(r.draw_quad({0, 0, 4, 4}, m));
  EXPECT_EQ(img.get_pixel(0, 0), (Color32{55, 155, 205, 255}));
  EXPECT_EQ(img.get_pixel(3, 0), (Color32{200, 100, 50, 255}));
  EXPECT_EQ(img.get_pixel(0, 3), (Color32{200, 100, 50, 255}));
  EXPECT_EQ(img.get_pixel(3, 3), (Color32{55, 155, 205, 255}));
}

// Catches draws leaking outside the clip rectangle.
TEST(RenderRaster, ClipRectLimitsDrawing) {
  Image img(8, 8);
  Rasterizer r(img);
  r.set_clip_rect({2, 3, 3, 2});
  Material m = additive_32();
  ASSERT_TRUE(r.draw_quad({0, 0, 8, 8}, m));
  Vertex v[3] = {px(-1, -1), px(20, -1), px(-1, 20)};
  const std::uint32_t tri[3] = {0, 1, 2};
  ASSERT_TRUE(r.draw(v, tri, m, VertexSpace::Pixels));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
      ASSERT_EQ(img.get_pixel(x, y).r, inside ? 64 : 0) << x << "," << y;
    }
  }
}

// Catches an unknown shader drawing garbage or crashing, and bad indices aborting good ones.
TEST(RenderRaster, UnknownShaderAndBadIndices) {
  ScopedLogCapture log;
  Image img(4, 4);
  Rasterizer r(img);
  Material unknown("No/SuchShader");
  EXPECT_EQ(unknown.shader(), nullptr);
  EXPECT_FALSE(r.draw_quad({0, 0, 4, 4}, unknown));
  EXPECT_FALSE(r.draw_quad({0, 0, 4, 4}, unknown));
  EXPECT_EQ(log->count("No/SuchShader"), 1u);
  EXPECT_EQ(test::coverage_map(img).find('#'), std::string::npos);

  Vertex v[3] = {px(0, 0), px(4, 0), px(0, 4)};
  const std::uint32_t idx[6] = {0, 1, 7, 0, 1, 2};
  EXPECT_FALSE(r.draw(v, idx, additive_32(), VertexSpace::Pixels));
  EXPECT_EQ(img.get_pixel(0, 0).r, 32);
}

}  // namespace
}  // namespace sprout::engine
