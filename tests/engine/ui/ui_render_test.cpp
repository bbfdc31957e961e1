// Drawing canvases into an image: placement, blending, group alpha, order and text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::Color32;
using engine::Image;

// Colour channels only: the target's alpha goes through the same blend factors (UI/Default
// blends every channel alike), which does not matter for what is shown.
bool near(Color32 a, Color32 b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class UIRenderTest : public UITest {
 protected:
  // Pixel row of a screen y (the target is the 400 x 300 screen, row 0 at the top).
  static int row(int screen_y) { return 299 - screen_y; }
};

// A half-transparent red image over blue lands on the pixels its rectangle covers (screen y
// up, image rows down) and blends to half red, half blue; everything else stays blue.
TEST_F(UIRenderTest, HalfAlphaRedImageOverBlueLandsOnItsRect) {
  auto* canvas = make_canvas("Canvas");
  make_image("Red", canvas->transform(), {40, 20, 60, 30}, engine::Color(1, 0, 0, 0.5f));
  Image target(400, 300, Color32(0, 0, 255, 255));
  auto stats = engine::UIRenderer::render(target);
  EXPECT_EQ(stats.quads, 1);

  const Color32 blended(128, 0, 128, 255);
  const Color32 blue(0, 0, 255, 255);
  EXPECT_TRUE(near(target.get_pixel(40, row(20)), blended));   // lower-left pixel of the rect
  EXPECT_TRUE(near(target.get_pixel(99, row(49)), blended));   // upper-right pixel
  EXPECT_TRUE(near(target.get_pixel(70, row(35)), blended));
  EXPECT_TRUE(near(target.get_pixel(39, row(35)), blue));      // just outside each edge
  EXPECT_TRUE(near(target.get_pixel(100, row(35)), blue));
  EXPECT_TRUE(near(target.get_pixel(70, row(19)), blue));
  EXPECT_TRUE(near(target.get_pixel(70, row(50)), blue));
}

// Group alpha multiplies the colour's alpha; later siblings draw over earlier ones; a canvas
// of higher sorting order draws over one made before it; a target of another size scales.
TEST_F(UIRenderTest, GroupsOrderAndTargetScale) {
  auto* back = make_canvas("Back", 1);
  auto* front = make_canvas("Front", 0);
  make_image("Under", front->transform(), {0, 0, 100, 100}, engine::Color(0, 1, 0, 1));
  make_image("Over", back->transform(), {50, 0, 100, 100}, engine::Color(1, 1, 1, 1));
  auto* faded = make_image("Faded", back->transform(), {200, 0, 100, 100}, engine::Color(1, 0, 0, 1));
  faded->game_object().add_component<engine::CanvasGroup>()->set_alpha(0.5f);
  back->game_object().add_component<engine::CanvasGroup>()->set_alpha(0.5f);

  Image target(200, 150, Color32(0, 0, 0, 255));  // half the screen size
  engine::UIRenderer::render(target);
  // Green alone at screen (20, 20) -> target (10, 140).
  EXPECT_TRUE(near(target.get_pixel(10, 149 - 10), Color32(0, 255, 0, 255)));
  // White at half alpha over green at screen (70, 20).
  EXPECT_TRUE(near(target.get_pixel(35, 149 - 10), Color32(128, 255, 128, 255)));
  // Red at a quarter alpha over black at screen (250, 20).
  EXPECT_TRUE(near(target.get_pixel(125, 149 - 10), Color32(64, 0, 0, 255)));
}

// A graphic that draws one diamond (a square turned a quarter of a right angle) as a mesh in
// its local space, with a colour per vertex.
class DiamondGraphic : public engine::Graphic {
 public:
  DiamondGraphic() {
    auto m = std::make_shared<engine::Mesh>();
    m->vertices = {{50, 0, 0}, {100, 50, 0}, {50, 100, 0}, {0, 50, 0}};
    m->colors.assign(4, engine::Color(1, 1, 0, 1));
    m->triangles = {0, 1, 2, 0, 2, 3};
    mesh = m;
  }
  void populate(std::vector<engine::UIQuad>&, float) override {}
  engine::UIMeshDraw populate_mesh() override { return {mesh, nullptr}; }
  std::shared_ptr<engine::Mesh> mesh;
};

// Guards mesh graphics: the mesh lands through the graphic's rectangle transform (local space,
// y up) with its vertex colours and the group alpha, and the corners a quad would cover stay
// empty; a graphic with neither quads nor mesh draws nothing.
TEST_F(UIRenderTest, MeshGraphicDrawsItsTrianglesNotItsRect) {
  auto* canvas = make_canvas("Canvas");
  auto* go = engine::RectTransform::create_object("Diamond", &canvas->transform());
  auto* rt = engine::RectTransform::of(*go);
  rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rt->set_pivot(glm::vec2(0.0f));
  rt->set_size_delta(glm::vec2(100, 100));
  rt->set_anchored_position(glm::vec2(100, 100));
  auto* diamond = go->add_component<DiamondGraphic>();
  go->add_component<engine::CanvasGroup>()->set_alpha(0.5f);

  Image target(400, 300, Color32(0, 0, 0, 255));
  auto stats = engine::UIRenderer::render(target);
  EXPECT_EQ(stats.meshes, 1);
  EXPECT_EQ(stats.quads, 0);
  EXPECT_TRUE(near(target.get_pixel(150, row(150)), Color32(128, 128, 0, 255)));  // centre
  EXPECT_TRUE(near(target.get_pixel(105, row(105)), Color32(0, 0, 0, 255)));      // a corner of the rect
  EXPECT_TRUE(near(target.get_pixel(195, row(195)), Color32(0, 0, 0, 255)));

  diamond->mesh->triangles.clear();
  Image empty(400, 300, Color32(0, 0, 0, 255));
  EXPECT_EQ(engine::UIRenderer::render(empty).graphics, 0);
}

// Text draws inside its rectangle in its colour, and nothing outside it.
TEST_F(UIRenderTest, TextDrawsGlyphsInsideItsRect) {
  ASSERT_NE(engine::Font::default_font(), nullptr);
  auto* canvas = make_canvas("Canvas");
  auto* go = engine::RectTransform::create_object("Label", &canvas->transform());
  auto* rt = engine::RectTransform::of(*go);
  rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rt->set_pivot(glm::vec2(0.0f));
  rt->set_size_delta(glm::vec2(200.0f, 40.0f));
  rt->set_anchored_position(glm::vec2(100.0f, 100.0f));
  auto* text = go->add_component<engine::Text>();
  text->set_font_size(24);
  text->set_text("<color=#00ff00>HH</color>HH");
  text->set_color(engine::Color(1, 0, 0, 1));

  Image target(400, 300, Color32(0, 0, 0, 255));
  engine::UIRenderer::render(target);
  int green = 0, red = 0, outside = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      Color32 p = target.get_pixel(x, y);
      if (p.r == 0 && p.g == 0) continue;
      bool in = x >= 100 && x < 300 && row(140) <= y && y <= row(100);
      if (!in) ++outside;
      if (p.g > 200 && p.r < 50) ++green;
      if (p.r > 200 && p.g < 50) ++red;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(green, 50);
  EXPECT_GT(red, 50);
}

}  // namespace
}  // namespace sprout::test
