// Scene rendering: where sprites land, how flips, sorting, culling masks, camera depth,
// viewports and target textures decide what is drawn, meshes, a camera canvas on top, and the
// render-phase frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/render/scene_test_support.h"

namespace sprout::test {
namespace {

using engine::Color32;
using engine::Image;

class SceneRenderTest : public SceneTest {
 protected:
  // Whether exactly the screen rectangle [x0, x0 + w) x [y0, y0 + h) (screen pixels, bottom-left
  // origin) is covered in `c`: checks its corner pixels and the pixels just outside each edge.
  static void expect_covers(const Image& img, int x0, int y0, int w, int h, Color32 c) {
    auto at = [&](int x, int y) { return img.get_pixel(x, row(y)); };
    EXPECT_TRUE(near_rgb(at(x0, y0), c)) << "lower-left " << x0 << "," << y0;
    EXPECT_TRUE(near_rgb(at(x0 + w - 1, y0 + h - 1), c)) << "upper-right";
    EXPECT_TRUE(near_rgb(at(x0 + w - 1, y0), c)) << "lower-right";
    EXPECT_TRUE(near_rgb(at(x0, y0 + h - 1), c)) << "upper-left";
    EXPECT_FALSE(near_rgb(at(x0 - 1, y0 + h / 2), c)) << "left of it";
    EXPECT_FALSE(near_rgb(at(x0 + w, y0 + h / 2), c)) << "right of it";
    EXPECT_FALSE(near_rgb(at(x0 + w / 2, y0 - 1), c)) << "below it";
    EXPECT_FALSE(near_rgb(at(x0 + w / 2, y0 + h), c)) << "above it";
  }
};

// A sprite's pivot sits on its position and its size is pixels / pixels per unit: catches a
// pivot measured from the wrong corner, a y flip between world and image rows, or a wrong scale.
TEST_F(SceneRenderTest, SpriteLandsWherePivotAndPixelsPerUnitPutIt) {
  make_camera();
  struct Case {
    glm::vec2 pivot;
    float ppu;
    int x0, y0, w, h;
  };
  // A 40 x 20 sprite at world (0.1, -0.2): screen (110, 30) before the pivot offset.
  const Case cases[] = {
      {{0.0f, 0.0f}, 100.0f, 110, 30, 40, 20},
      {{0.5f, 0.5f}, 100.0f, 90, 20, 40, 20},
      {{1.0f, 1.0f}, 100.0f, 70, 10, 40, 20},
      {{0.0f, 0.0f}, 50.0f, 110, 30, 80, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " ppu " << c.ppu);
    auto* s = make_sprite("S", solid(40, 20, kRed), {0.1f, -0.2f, 0.0f}, c.pivot, c.ppu);
    expect_covers(render(), c.x0, c.y0, c.w, c.h, kRed);
    s->game_object().set_active(false);
  }
}

// Flipping mirrors the picture about the pivot: catches flips that swap texture coordinates in
// place (the picture mirrors but stays put) or mirror about the centre.
TEST_F(SceneRenderTest, FlipMirrorsAboutThePivot) {
  make_camera();
  // Pivot at the lower-left corner, at screen (110, 30); the sprite is 40 x 20.
  auto* lr = make_sprite("LeftRight", halves(40, 20, kRed, kGreen), {0.1f, -0.2f, 0.0f});
  Image img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(115, row(35)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(145, row(35)), kGreen));

  lr->set_flip_x(true);  // now covers x 70..109, green on the left
  img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(75, row(35)), kGreen));
  EXPECT_TRUE(near_rgb(img.get_pixel(105, row(35)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(115, row(35)), kBlack));
  lr->game_object().set_active(false);

  auto* tb = make_sprite("TopBottom", top_bottom(40, 20, kBlue, kRed), {0.1f, -0.2f, 0.0f});
  img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(45)), kBlue));  // the top half is on top
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(33)), kRed));
  tb->set_flip_y(true);  // now covers y 10..29, red on top
  img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(25)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(13)), kBlue));
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(35)), kBlack));
}

// Sorting layer beats order in layer, which beats distance, and enable order breaks full ties:
// catches comparisons in the wrong priority or direction.
TEST_F(SceneRenderTest, SortingLayerThenOrderThenDistanceDecideOverlap) {
  make_camera();
  struct Key {
    int layer, order;
    float z;
  };
  struct Case {
    const char* what;
    Key red, blue;  // red is enabled first
    Color32 on_top;
  };
  const Case cases[] = {
      {"layer over order", {1, 0, 0.0f}, {0, 10, 0.0f}, kRed},
      {"order over distance", {0, 2, 5.0f}, {0, 1, -5.0f}, kRed},
      {"nearer on ties", {0, 0, -1.0f}, {0, 0, 1.0f}, kRed},
      {"nearer on ties, other way", {0, 0, 1.0f}, {0, 0, -1.0f}, kBlue},
      {"enable order on full ties", {0, 0, 0.0f}, {0, 0, 0.0f}, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* red = make_sprite("Red", solid(40, 40, kRed), {0, 0, c.red.z}, {0.5f, 0.5f});
    red->set_sorting_layer_id(c.red.layer);
    red->set_sorting_order(c.red.order);
    auto* blue = make_sprite("Blue", solid(40, 40, kBlue), {0, 0, c.blue.z}, {0.5f, 0.5f});
    blue->set_sorting_layer_id(c.blue.layer);
    blue->set_sorting_order(c.blue.order);
    EXPECT_TRUE(near_rgb(render().get_pixel(100, row(50)), c.on_top));
    red->game_object().set_active(false);
    blue->game_object().set_active(false);
  }
}

// Cameras draw by depth, not by the order they were made, and each only draws layers in its
// culling mask: catches cameras drawn in enable order and masks ignored or tested off by one.
TEST_F(SceneRenderTest, CameraDepthAndCullingMask) {
  auto* overlay = make_camera("Overlay");
  overlay->set_depth(1.0f);
  overlay->set_clear_flags(engine::CameraClearFlags::Depth);
  overlay->set_culling_mask(1 << 5);
  auto* main = make_camera("Main", kBlue);
  main->set_culling_mask(~(1 << 5));

  make_sprite("Red", solid(40, 40, kRed), {-0.5f, -0.2f, 0.0f});  // x 50..89, layer 0
  auto* green = make_sprite("Green", solid(40, 40, kGreen), {-0.3f, -0.2f, 0.0f});  // x 70..109
  green->game_object().set_layer(5);
  green->set_sorting_order(-10);  // under red, were they drawn by one camera

  Image img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(60, row(50)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(80, row(50)), kGreen));  // the later camera drew over red
  EXPECT_TRUE(near_rgb(img.get_pixel(100, row(50)), kGreen));
  EXPECT_TRUE(near_rgb(img.get_pixel(150, row(50)), kBlue));  // the overlay did not clear

  overlay->set_enabled(false);
  img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(80, row(50)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(100, row(50)), kBlue));  // the main camera skips layer 5
}

// A camera with a viewport clears and draws only inside it, centred on it: catches viewports
// that stretch the view over the whole screen or let sprites spill out of them.
TEST_F(SceneRenderTest, ViewportConfinesClearAndDrawing) {
  auto* cam = make_camera("Main", kBlue);
  cam->set_rect({0.5f, 0.5f, 0.5f, 0.5f});  // the upper right quarter, 100 x 50: one unit is 50 pixels
  make_sprite("Centre", solid(40, 40, kRed), {0, 0, 0}, {0.5f, 0.5f});      // 20 x 20 from (140, 65)
  make_sprite("Edge", solid(40, 40, kGreen), {-1.1f, 0, 0}, {0.5f, 0.5f});  // x 85..104
  Image img = render();
  expect_covers(img, 140, 65, 20, 20, kRed);
  EXPECT_TRUE(near_rgb(img.get_pixel(102, row(75)), kGreen));
  EXPECT_TRUE(near_rgb(img.get_pixel(97, row(75)), kBlack));  // outside: neither drawn nor cleared
  EXPECT_TRUE(near_rgb(img.get_pixel(150, row(45)), kBlack));
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(95)), kBlue));
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(52)), kBlue));
  glm::vec3 centre = cam->world_to_screen_point({0, 0, 0});
  EXPECT_NEAR(centre.x, 150.0f, 1e-3);
  EXPECT_NEAR(centre.y, 75.0f, 1e-3);
}

// A camera with a target texture draws there and leaves the screen alone: catches the target
// ignored, or the screen's size used for the texture's view.
TEST_F(SceneRenderTest, TargetTextureReceivesTheCamerasPicture) {
  auto* cam = make_camera("ToTexture", kBlue);
  auto rt = engine::RenderTexture::create(50, 50);
  cam->set_target_texture(rt);
  make_sprite("S", solid(20, 20, kRed), {0, 0, 0}, {0.5f, 0.5f});  // 0.2 units: 10 texture pixels
  Image screen = render();
  EXPECT_TRUE(near_rgb(screen.get_pixel(100, row(50)), kBlack));
  const Image& t = rt->read_pixels();
  EXPECT_TRUE(near_rgb(t.get_pixel(25, 25), kRed));
  EXPECT_TRUE(near_rgb(t.get_pixel(20, 25), kRed));
  EXPECT_TRUE(near_rgb(t.get_pixel(19, 25), kBlue));
  EXPECT_TRUE(near_rgb(t.get_pixel(30, 25), kBlue));
}

// What a rotated perspective camera draws agrees with its world_to_screen_point: catches a
// projection matrix and point mapping that disagree (handedness, aspect, fov in radians).
TEST_F(SceneRenderTest, PerspectiveDrawingMatchesWorldToScreen) {
  auto* cam = make_camera();
  cam->set_orthographic(false);
  cam->set_field_of_view(50.0f);
  cam->transform().set_position({0.3f, 0.2f, -4.0f});
  cam->transform().set_euler_angles({3.0f, -4.0f, 10.0f});
  make_sprite("S", solid(20, 20, kRed), {0, 0, 0}, {0.5f, 0.5f});
  Image img = render();
  auto probe = [&](glm::vec3 world) {
    glm::vec3 s = cam->world_to_screen_point(world);
    return img.get_pixel(static_cast<int>(std::floor(s.x)), row(static_cast<int>(std::floor(s.y))));
  };
  EXPECT_TRUE(near_rgb(probe({0, 0, 0}), kRed));
  EXPECT_TRUE(near_rgb(probe({0.08f, 0.08f, 0}), kRed));
  EXPECT_TRUE(near_rgb(probe({-0.08f, -0.08f, 0}), kRed));
  EXPECT_TRUE(near_rgb(probe({0.13f, 0, 0}), kBlack));
  EXPECT_TRUE(near_rgb(probe({0, -0.13f, 0}), kBlack));
}

// A mesh renderer draws its mesh through its transform and sorts among sprites: catches the
// transform or the shared sort left out for meshes.
TEST_F(SceneRenderTest, MeshRendererDrawsThroughItsTransformAndSorts) {
  make_camera();
  make_sprite("Under", solid(200, 100, kRed), {0, 0, 0}, {0.5f, 0.5f});
  auto* go = engine::GameObject::create("Mesh");
  go->transform().set_position({0.5f, 0.0f, 0.0f});
  go->transform().set_local_scale({0.2f, 0.2f, 1.0f});
  auto* mr = go->add_component<engine::MeshRenderer>();
  mr->set_mesh(std::make_shared<engine::Mesh>(engine::Mesh::quad({0, 0, 1, 1})));  // 20 x 20 pixels from (150, 50)
  auto material = std::make_shared<engine::Material>("Sprites/Default");
  material->set_color("_Color", engine::Color::green());
  mr->set_material(material);
  mr->set_sorting_order(1);
  Image img = render();
  expect_covers(img, 150, 50, 20, 20, kGreen);

  mr->set_sorting_order(-1);
  img = render();
  EXPECT_TRUE(near_rgb(img.get_pixel(160, row(60)), kRed));
}

// A camera canvas is placed by its camera and drawn over the sprites: catches canvases that
// ignore the world camera or UI drawn before the cameras.
TEST_F(SceneRenderTest, CameraCanvasDrawsOverSprite) {
  auto* cam = make_camera();
  make_sprite("Background", solid(200, 100, kRed), {0, 0, 0}, {0.5f, 0.5f});
  auto* canvas_go = engine::RectTransform::create_object("Canvas");
  auto* canvas = canvas_go->add_component<engine::Canvas>();
  canvas->set_world_camera(cam);
  canvas->set_render_mode(engine::RenderMode::ScreenSpaceCamera);
  canvas->set_plane_distance(5.0f);
  auto* img_go = engine::RectTransform::create_object("Panel", &canvas_go->transform());
  auto* rt = engine::RectTransform::of(*img_go);
  rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rt->set_pivot(glm::vec2(0.0f));
  rt->set_size_delta({40, 30});
  rt->set_anchored_position({20, 10});
  img_go->add_component<engine::UIImage>()->set_color(engine::Color::white());

  Image img = render();
  expect_covers(img, 20, 10, 40, 30, kWhite);
  EXPECT_TRUE(near_rgb(img.get_pixel(100, row(50)), kRed));
  EXPECT_NEAR(canvas_go->transform().position().z, -5.0f, 1e-3);
}

// The render phase draws a frame of the screen size only once rendering is on, and reports
// each one: catches headless runs paying for frames, or frames reported with the wrong number.
TEST_F(SceneRenderTest, RenderPhaseDrawsFramesOnceEnabled) {
  make_camera("Main", kBlue);
  auto& renderer = engine::SceneRenderer::current();
  std::vector<int64_t> reported;
  renderer.frame_drawn.subscribe([&](const Image& f, int64_t n) {
    EXPECT_EQ(f.width(), kW);
    reported.push_back(n);
  });
  run_frames(2);
  EXPECT_TRUE(renderer.frame().empty());
  engine::enable_scene_rendering(engine());
  run_frames(2);
  EXPECT_EQ(reported, (std::vector<int64_t>{3, 4}));
  ASSERT_EQ(renderer.frame().height(), kH);
  EXPECT_TRUE(near_rgb(renderer.frame().get_pixel(10, 10), kBlue));
  EXPECT_EQ(renderer.last_stats().cameras, 1);
}

}  // namespace
}  // namespace sprout::test
