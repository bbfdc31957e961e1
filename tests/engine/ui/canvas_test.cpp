// Canvases fitted to the screen, the canvas scaler and canvas groups.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::CanvasGroup;
using engine::CanvasScaler;
using engine::RectTransform;
using engine::ScaleMode;
using engine::ScreenMatchMode;

struct ScalerCase {
  const char* what;
  glm::vec2 screen;
  glm::vec2 reference;
  ScreenMatchMode mode;
  float match;
  float expected;
};

// The scale factor formula: a linear blend (instead of the logarithmic one) or swapped axes
// give wrong factors for screens whose aspect differs from the reference.
TEST(CanvasScaler, ScaleWithScreenSizeFactors) {
  const ScalerCase cases[] = {
      {"match width", {1080, 1920}, {720, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
      {"match height", {1080, 2160}, {720, 1280}, ScreenMatchMode::MatchWidthOrHeight, 1, 2160.0f / 1280.0f},
      {"half match is the geometric mean", {1600, 600}, {800, 600}, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
       std::sqrt(2.0f)},
      {"expand takes the smaller", {1600, 600}, {800, 600}, ScreenMatchMode::Expand, 0, 1.0f},
      {"shrink takes the larger", {1600, 600}, {800, 600}, ScreenMatchMode::Shrink, 0, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CanvasScaler s;
    s.set_ui_scale_mode(ScaleMode::ScaleWithScreenSize);
    s.set_reference_resolution(c.reference);
    s.set_screen_match_mode(c.mode);
    s.set_match_width_or_height(c.match);
    EXPECT_NEAR(s.compute_scale_factor(c.screen), c.expected, 1e-4);
  }
}

class CanvasTest : public UITest {};

// A root overlay canvas must cover the screen in canvas units (screen / scale) with its world
// space in screen pixels, and follow the screen when it changes size.
TEST_F(CanvasTest, RootCanvasCoversTheScreenThroughTheScaler) {
  auto* canvas = make_canvas("Canvas");
  auto* scaler = canvas->game_object().add_component<CanvasScaler>();
  scaler->set_ui_scale_mode(ScaleMode::ScaleWithScreenSize);
  scaler->set_reference_resolution(glm::vec2(200.0f, 150.0f));  // half the 400 x 300 screen
  run_frames(1);
  EXPECT_FLOAT_EQ(canvas->scale_factor(), 2.0f);
  auto* rt = canvas->rect_transform();
  EXPECT_NEAR(rt->rect().width, 200.0f, 1e-3);
  auto corners = rt->world_corners();
  EXPECT_NEAR(corners[0].x, 0.0f, 1e-3);
  EXPECT_NEAR(corners[2].x, 400.0f, 1e-3);
  EXPECT_NEAR(corners[2].y, 300.0f, 1e-3);

  // A tall phone: the content code switches the reference resolution for ratios above 1.95.
  engine().profile().screen_width = 1080;
  engine().profile().screen_height = 2160;
  scaler->set_reference_resolution(glm::vec2(720.0f, 1280.0f));
  run_frames(1);
  EXPECT_FLOAT_EQ(canvas->scale_factor(), 1.5f);
  EXPECT_NEAR(rt->rect().height, 1440.0f, 1e-2);
  EXPECT_NEAR(rt->world_corners()[2].y, 2160.0f, 1e-2);
}

struct GroupCase {
  const char* what;
  float outer, inner;
  bool inner_ignores_parents;
  bool outer_blocks, inner_blocks;
  float expected_alpha;
  bool expected_raycasts;
};

// Group alpha multiplies down the hierarchy and stops at a group that ignores its parents;
// one non-blocking group lets rays through the whole branch.
TEST_F(CanvasTest, NestedGroupsMultiplyAlphaAndSwitchRaycasts) {
  const GroupCase cases[] = {
      {"product", 0.5f, 0.5f, false, true, true, 0.25f, true},
      {"inner ignores outer", 0.5f, 0.8f, true, true, true, 0.8f, true},
      {"outer lets rays through", 1, 1, false, false, true, 1.0f, false},
      {"inner lets rays through", 1, 1, false, true, false, 1.0f, false},
      {"ignoring parents also ignores their ray switch", 1, 1, true, false, true, 1.0f, true},
  };
  auto* canvas = make_canvas("Canvas");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* outer = RectTransform::create_object("Outer", &canvas->transform());
    auto* g1 = outer->add_component<CanvasGroup>();
    g1->set_alpha(c.outer);
    g1->set_blocks_raycasts(c.outer_blocks);
    auto* inner = RectTransform::create_object("Inner", &outer->transform());
    auto* g2 = inner->add_component<CanvasGroup>();
    g2->set_alpha(c.inner);
    g2->set_blocks_raycasts(c.inner_blocks);
    g2->set_ignore_parent_groups(c.inner_ignores_parents);
    auto* leaf = make_image("Leaf", inner->transform(), {0, 0, 10, 10});
    EXPECT_NEAR(CanvasGroup::effective_alpha(leaf->transform()), c.expected_alpha, 1e-5);
    EXPECT_EQ(CanvasGroup::allows_raycasts(leaf->transform()), c.expected_raycasts);
    outer->set_active(false);
  }
}

// A disabled group no longer counts.
TEST_F(CanvasTest, DisabledGroupDoesNotApply) {
  auto* canvas = make_canvas("Canvas");
  auto* g = canvas->game_object().add_component<CanvasGroup>();
  g->set_alpha(0.2f);
  auto* img = make_image("Img", canvas->transform(), {0, 0, 10, 10});
  EXPECT_NEAR(CanvasGroup::effective_alpha(img->transform()), 0.2f, 1e-6);
  g->set_enabled(false);
  EXPECT_NEAR(CanvasGroup::effective_alpha(img->transform()), 1.0f, 1e-6);
}

}  // namespace
}  // namespace sprout::test
