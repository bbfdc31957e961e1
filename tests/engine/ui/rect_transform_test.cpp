// Rect transform layout: anchors, pivot, anchored position and size delta against a parent.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

using engine::Rect;
using engine::RectTransform;

class RectTransformTest : public EngineTest {
 protected:
  // A 200 x 100 parent with its pivot at the lower-left corner, so its local space runs from
  // (0, 0) to (200, 100).
  RectTransform* make_parent() {
    auto* rt = RectTransform::of(*RectTransform::create_object("Parent"));
    rt->set_pivot(glm::vec2(0.0f));
    rt->set_size_delta(glm::vec2(200.0f, 100.0f));
    rt->set_anchored_position(glm::vec2(0.0f));
    return rt;
  }
  RectTransform* make_child(RectTransform* parent) {
    return RectTransform::of(*RectTransform::create_object("Child", parent));
  }
};

struct LayoutCase {
  const char* what;
  glm::vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
  Rect expected_in_parent;  // the child's rectangle in the parent's space
};

// A wrong anchor reference point, pivot offset or stretch size puts the rectangle elsewhere.
TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
  const LayoutCase cases[] = {
      {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10}, {90, 45, 20, 10}},
      {"lower-left anchor, lower-left pivot", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {20, 10}, {10, 5, 20, 10}},
      {"upper-right anchor, upper-right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {20, 10}, {170, 85, 20, 10}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 200, 100}},
      {"stretch inset by 20 each side", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 160, 60}},
      {"horizontal stretch at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {0, 70, 200, 30}},
      {"pivot moved, anchored offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {5, 5}, {40, 20}, {105, 35, 40, 20}},
  };
  auto* parent = make_parent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* child = make_child(parent);
    child->set_anchors(c.anchor_min, c.anchor_max);
    child->set_pivot(c.pivot);
    child->set_size_delta(c.size_delta);
    child->set_anchored_position(c.anchored);
    auto corners = child->world_corners();  // parent sits at the origin unscaled
    EXPECT_NEAR(corners[0].x, c.expected_in_parent.x, 1e-3);
    EXPECT_NEAR(corners[0].y, c.expected_in_parent.y, 1e-3);
    EXPECT_NEAR(corners[2].x, c.expected_in_parent.x_max(), 1e-3);
    EXPECT_NEAR(corners[2].y, c.expected_in_parent.y_max(), 1e-3);
    EXPECT_NEAR(child->rect().width, c.expected_in_parent.width, 1e-3);
    EXPECT_NEAR(child->anchored_position().x, c.anchored.x, 1e-3);
  }
}

// Corner order and rotation/scale: corners must follow the transform, in bottom-left,
// top-left, top-right, bottom-right order.
TEST_F(RectTransformTest, WorldCornersFollowScaleAndRotation) {
  auto* parent = make_parent();
  auto* child = make_child(parent);
  child->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
  child->set_pivot(glm::vec2(0.0f));
  child->set_size_delta(glm::vec2(10.0f, 20.0f));
  child->set_anchored_position(glm::vec2(50.0f, 50.0f));
  child->set_local_scale(glm::vec3(2.0f));
  child->set_local_euler_angles(glm::vec3(0, 0, 90));
  auto c = child->world_corners();
  // Rotated a quarter turn counter-clockwise about the pivot (50, 50), doubled.
  EXPECT_NEAR(c[0].x, 50, 1e-3);
  EXPECT_NEAR(c[0].y, 50, 1e-3);
  EXPECT_NEAR(c[1].x, 10, 1e-3);  // top-left: (0, 20) * 2 rotated -> (-40, 0)
  EXPECT_NEAR(c[1].y, 50, 1e-3);
  EXPECT_NEAR(c[3].x, 50, 1e-3);  // bottom-right: (10, 0) * 2 rotated -> (0, 20)
  EXPECT_NEAR(c[3].y, 70, 1e-3);
}

// The parent growing must keep the child's anchored position (the child follows its anchor),
// and stretch the children of the child as well.
TEST_F(RectTransformTest, ParentResizeKeepsAnchoredPositionAndStretchesDescendants) {
  auto* parent = make_parent();
  auto* child = make_child(parent);
  child->set_anchors(glm::vec2(1.0f), glm::vec2(1.0f));
  child->set_anchored_position(glm::vec2(-10.0f, -10.0f));
  auto* stretched = make_child(parent);
  stretched->set_anchors(glm::vec2(0.0f), glm::vec2(1.0f));
  stretched->set_size_delta(glm::vec2(0.0f));
  auto* grandchild = make_child(stretched);
  grandchild->set_anchors(glm::vec2(0.0f), glm::vec2(1.0f));
  grandchild->set_size_delta(glm::vec2(0.0f));

  parent->set_size_delta(glm::vec2(400.0f, 200.0f));
  EXPECT_EQ(child->anchored_position(), glm::vec2(-10.0f, -10.0f));
  EXPECT_NEAR(child->position().x, 390.0f, 1e-3);
  EXPECT_NEAR(child->position().y, 190.0f, 1e-3);
  EXPECT_NEAR(grandchild->rect().width, 400.0f, 1e-3);
  EXPECT_NEAR(grandchild->world_corners()[2].y, 200.0f, 1e-3);
}

// Writing the local position (as tweens do) must move the anchored position with it, or the
// next layout pass would snap the element back.
TEST_F(RectTransformTest, LocalPositionWritesMoveTheAnchoredPosition) {
  auto* parent = make_parent();
  auto* child = make_child(parent);  // centre anchor: reference point (100, 50)
  child->set_local_position(glm::vec3(130.0f, 60.0f, 0.0f));
  EXPECT_EQ(child->anchored_position(), glm::vec2(30.0f, 10.0f));
  parent->set_size_delta(glm::vec2(300.0f, 100.0f));  // reference point moves to (150, 50)
  EXPECT_NEAR(child->local_position().x, 180.0f, 1e-3);
}

// Offsets are the edges relative to the anchors; setting them resizes from one side only.
TEST_F(RectTransformTest, OffsetsMoveOneEdge) {
  auto* parent = make_parent();
  auto* child = make_child(parent);
  child->set_anchors(glm::vec2(0.0f), glm::vec2(1.0f));
  child->set_size_delta(glm::vec2(0.0f));
  child->set_offset_min(glm::vec2(10.0f, 20.0f));
  child->set_offset_max(glm::vec2(-30.0f, 0.0f));
  auto c = child->world_corners();
  EXPECT_NEAR(c[0].x, 10, 1e-3);
  EXPECT_NEAR(c[0].y, 20, 1e-3);
  EXPECT_NEAR(c[2].x, 170, 1e-3);
  EXPECT_NEAR(c[2].y, 100, 1e-3);
}

// Re-parenting with the world position kept must not jump; without it, the anchored position
// is kept against the new parent.
TEST_F(RectTransformTest, ReparentKeepsWorldOrAnchoredPosition) {
  auto* a = make_parent();
  auto* b = RectTransform::of(*RectTransform::create_object("Other"));
  b->set_pivot(glm::vec2(0.0f));
  b->set_size_delta(glm::vec2(50.0f, 50.0f));
  b->set_anchored_position(glm::vec2(300.0f, 0.0f));
  auto* child = make_child(a);
  child->set_anchored_position(glm::vec2(5.0f, 5.0f));
  glm::vec3 world = child->position();

  child->set_parent(b, true);
  EXPECT_NEAR(child->position().x, world.x, 1e-3);
  EXPECT_NEAR(child->position().y, world.y, 1e-3);

  child->set_parent(a, false);
  glm::vec2 kept = child->anchored_position();
  child->set_parent(b, false);
  EXPECT_NEAR(child->anchored_position().x, kept.x, 1e-3);
  EXPECT_NEAR(child->position().x, 300.0f + 25.0f + kept.x, 1e-3);
}

}  // namespace
}  // namespace sprout::test
