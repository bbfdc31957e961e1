// Sliders, scroll views and layout groups driven by scripted pointers.
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::RectTransform;

class ControlsTest : public UITest {
 protected:
  void SetUp() override { canvas_ = make_canvas("Canvas"); }
  engine::Canvas* canvas_ = nullptr;
};

// The value is clamped and drives the fill's anchors; pressing and dragging along the slider
// set the value from the pointer, with one change event per change.
TEST_F(ControlsTest, SliderFollowsValueAndPointer) {
  auto* bg = make_image("Slider", canvas_->transform(), {100, 100, 200, 20});
  auto* slider = bg->game_object().add_component<engine::Slider>();
  auto* area = RectTransform::of(*RectTransform::create_object("Fill Area", &bg->transform()));
  area->set_anchors(glm::vec2(0.0f), glm::vec2(1.0f));
  area->set_size_delta(glm::vec2(0.0f));
  auto* fill = RectTransform::of(*RectTransform::create_object("Fill", area));
  fill->set_size_delta(glm::vec2(0.0f));
  slider->set_fill_rect(fill);
  std::vector<float> changes;
  slider->on_value_changed.subscribe([&](float v) { changes.push_back(v); });

  slider->set_value(2.0f);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  slider->set_value(0.25f);
  EXPECT_FLOAT_EQ(fill->anchor_max().x, 0.25f);
  EXPECT_NEAR(fill->world_corners()[2].x, 150.0f, 1e-3);

  play()->press(0, {250, 110}).move(1, {150, 110}).move(2, {50, 110}).release(3);
  run_frames(1);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
  run_frames(3);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_EQ(changes.size(), 5u);  // 1, 0.25, 0.75, 0.25, 0
}

// Dragging inside a clamped scroll view moves the content with the pointer and stops it at
// the content's edge.
TEST_F(ControlsTest, ScrollRectDragsAndClampsContent) {
  auto* view = make_image("View", canvas_->transform(), {0, 0, 100, 100});
  auto* scroll = view->game_object().add_component<engine::ScrollRect>();
  auto* content = RectTransform::of(*RectTransform::create_object("Content", &view->transform()));
  content->set_anchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
  content->set_pivot(glm::vec2(0.0f, 1.0f));
  content->set_size_delta(glm::vec2(300.0f, 100.0f));
  content->set_anchored_position(glm::vec2(0.0f));
  scroll->set_content(content);
  scroll->set_vertical(false);
  scroll->set_movement_type(engine::MovementType::Clamped);
  scroll->set_inertia(false);

  play()->press(0, {80, 50}).move(1, {60, 50}).move(2, {30, 50}).move(3, {-200, 50}).release(4);
  run_frames(3);
  // The drag begins at 20 px (past the threshold) and follows the pointer from there.
  EXPECT_NEAR(content->anchored_position().x, -30.0f, 1e-3);
  EXPECT_NEAR(scroll->normalized_position().x, 0.15f, 1e-3);
  run_frames(2);
  EXPECT_NEAR(content->anchored_position().x, -200.0f, 1e-3);  // right edge reached
  EXPECT_EQ(content->anchored_position().y, 0.0f);
}

// A horizontal group lays children left to right with padding and spacing; a vertical one
// with centred alignment stacks them down the middle.
TEST_F(ControlsTest, LayoutGroupsPlaceChildren) {
  auto* row = make_image("Row", canvas_->transform(), {0, 0, 200, 50});
  auto* h = row->game_object().add_component<engine::HorizontalLayoutGroup>();
  h->set_padding({5, 0, 5, 0});
  h->set_spacing(10);
  for (int i = 0; i < 3; ++i) make_image("Cell", row->transform(), {0, 0, 20, 20});
  auto* hidden = make_image("Hidden", row->transform(), {0, 0, 20, 20});
  hidden->game_object().set_active(false);
  run_frames(1);
  auto left = [](engine::Transform* t) { return RectTransform::of(t)->world_corners()[1]; };
  EXPECT_NEAR(left(row->transform().child(0)).x, 5.0f, 1e-3);
  EXPECT_NEAR(left(row->transform().child(1)).x, 35.0f, 1e-3);
  EXPECT_NEAR(left(row->transform().child(2)).x, 65.0f, 1e-3);
  EXPECT_NEAR(left(row->transform().child(0)).y, 45.0f, 1e-3);  // top padding 5 below the top

  auto* col = make_image("Column", canvas_->transform(), {300, 0, 100, 200});
  auto* v = col->game_object().add_component<engine::VerticalLayoutGroup>();
  v->set_child_alignment(engine::TextAnchor::MiddleCenter);
  v->set_spacing(20);
  make_image("A", col->transform(), {0, 0, 40, 30});
  make_image("B", col->transform(), {0, 0, 60, 30});
  v->set_layout();
  auto a = RectTransform::of(col->transform().child(0))->world_corners();
  auto b = RectTransform::of(col->transform().child(1))->world_corners();
  EXPECT_NEAR(a[1].y, 140.0f, 1e-3);  // 80 tall run centred in 200: top at 200 - 60
  EXPECT_NEAR(a[1].x, 330.0f, 1e-3);
  EXPECT_NEAR(b[0].y, 60.0f, 1e-3);
  EXPECT_NEAR(b[1].x, 320.0f, 1e-3);
}

}  // namespace
}  // namespace sprout::test
