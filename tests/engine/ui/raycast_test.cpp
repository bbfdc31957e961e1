// Graphic ray casts: which UI objects a screen point hits, topmost first.
#include <gtest/gtest.h>

#include "engine/render/canvas_camera.h"
#include "engine/ui/canvas_group.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::RectTransform;
using Names = std::vector<std::string>;

class RaycastTest : public UITest {};

// Order across canvases goes by sorting order, whatever order they were made in; within a
// canvas later siblings and children are on top of earlier ones and their parents.
TEST_F(RaycastTest, HitsComeTopmostFirst) {
  auto* top = make_canvas("Top", 5);
  auto* bottom = make_canvas("Bottom", -1);
  make_image("BottomImage", bottom->transform(), {0, 0, 100, 100});
  auto* parent = make_image("Parent", top->transform(), {0, 0, 100, 100});
  make_image("Child", parent->transform(), {10, 10, 50, 50});
  make_image("Sibling", top->transform(), {20, 20, 50, 50});

  EXPECT_EQ(hit_names({30, 30}), (Names{"Sibling", "Child", "Parent", "BottomImage"}));
  EXPECT_EQ(hit_names({5, 5}), (Names{"Parent", "BottomImage"}));
  EXPECT_EQ(hit_names({150, 150}), Names{});

  top->set_sorting_order(-5);
  EXPECT_EQ(hit_names({5, 5}), (Names{"BottomImage", "Parent"}));
}

// A nested canvas that overrides sorting sorts among the root canvases; one that does not
// stays in its parent's order. Without a ray caster of its own its graphics are never hit.
TEST_F(RaycastTest, NestedCanvasesSortAndNeedTheirOwnRayCaster) {
  auto* root = make_canvas("Root", 0);
  auto* other = make_canvas("Other", 1);
  make_image("OtherImage", other->transform(), {0, 0, 100, 100});
  auto* holder = make_image("Holder", root->transform(), {0, 0, 100, 100});
  auto* nested = holder->game_object().add_component<Canvas>();
  holder->game_object().add_component<engine::GraphicRaycaster>();
  make_image("Inner", holder->transform(), {0, 0, 50, 50});

  EXPECT_EQ(hit_names({10, 10}), (Names{"OtherImage", "Inner", "Holder"}));
  nested->set_override_sorting(true);
  nested->set_sorting_order(2);
  EXPECT_EQ(hit_names({10, 10}), (Names{"Inner", "Holder", "OtherImage"}));

  holder->game_object().get_component<engine::GraphicRaycaster>()->destroy();
  run_frames(1);
  EXPECT_EQ(hit_names({10, 10}), Names{"OtherImage"});
}

// Rays skip graphics that are no raycast target, disabled, inactive, under a group that
// lets rays through, or on a canvas without a ray caster.
TEST_F(RaycastTest, FiltersSkipGraphics) {
  auto* canvas = make_canvas("Canvas");
  auto* silent = make_canvas("NoCaster", 10, false);
  make_image("Unhittable", silent->transform(), {0, 0, 100, 100});
  auto* a = make_image("A", canvas->transform(), {0, 0, 100, 100});
  auto* b = make_image("B", canvas->transform(), {0, 0, 100, 100});
  auto* c = make_image("C", canvas->transform(), {0, 0, 100, 100});
  auto* d = make_image("D", canvas->transform(), {0, 0, 100, 100});
  auto* e = make_image("E", canvas->transform(), {0, 0, 100, 100});
  a->set_raycast_target(false);
  b->set_enabled(false);
  c->game_object().set_active(false);
  d->game_object().add_component<CanvasGroup>()->set_blocks_raycasts(false);
  (void)e;
  EXPECT_EQ(hit_names({50, 50}), Names{"E"});
}

// The scale factor must not shift hits: canvas units differ from screen pixels.
TEST_F(RaycastTest, HitsAreInScreenPixelsOnScaledCanvases) {
  auto* canvas = make_canvas("Canvas");
  canvas->set_scale_factor(2.0f);
  make_image("Img", canvas->transform(), {10, 10, 20, 20});  // screen pixels 20..60
  EXPECT_EQ(hit_names({21, 21}), Names{"Img"});
  EXPECT_EQ(hit_names({59, 59}), Names{"Img"});
  EXPECT_EQ(hit_names({15, 15}), Names{});
  EXPECT_EQ(hit_names({65, 30}), Names{});
}

// A camera canvas maps screen points through its camera.
class OrthoCamera : public engine::Component, public engine::CanvasCamera {
 public:
  // Ten world units per screen pixel around the origin, looking down +z from z = -50.
  glm::vec3 screen_to_world_point(glm::vec3 s) const override {
    return glm::vec3((s.x - 200.0f) * 0.1f, (s.y - 150.0f) * 0.1f, -50.0f + s.z);
  }
  glm::vec3 world_to_screen_point(glm::vec3 w) const override {
    return glm::vec3(w.x / 0.1f + 200.0f, w.y / 0.1f + 150.0f, w.z + 50.0f);
  }
  glm::quat camera_rotation() const override { return glm::quat(1, 0, 0, 0); }
};

TEST_F(RaycastTest, CameraCanvasGoesThroughItsCamera) {
  auto* cam = engine::GameObject::create("Camera")->add_component<OrthoCamera>();
  auto* canvas = make_canvas("Canvas");
  canvas->set_world_camera(cam);
  canvas->set_render_mode(engine::RenderMode::ScreenSpaceCamera);
  auto* img = make_image("Img", canvas->transform(), {100, 100, 50, 50});
  auto corners = RectTransform::of(img->game_object())->world_corners();
  EXPECT_NEAR(corners[0].x, (100 - 200) * 0.1f, 1e-3);  // canvas units are screen pixels scaled into the world
  EXPECT_NEAR(corners[0].z, 50.0f, 1e-3);               // plane distance 100 in front of the camera
  EXPECT_EQ(hit_names({120, 120}), Names{"Img"});
  EXPECT_EQ(hit_names({90, 120}), Names{});
}

}  // namespace
}  // namespace sprout::test
