// The scene fitters: a UI rectangle kept at its reference aspect (and left alone without one),
// a 2D layer following a canvas scaler's scale, a billboard facing the camera's way.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/toys/scene_fitters.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

class SceneFittersTest : public EngineTest {};

// Guards the aspect fit: the side that follows, the one that stays, and a zero or missing
// reference size, which must leave the rectangle as it was instead of making it NaN or infinite.
TEST_F(SceneFittersTest, AutoRectTransSizeCases) {
  struct Case {
    const char* what;
    float width, height;
    bool alignWay;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {"height follows width", 100, 50, true, {200, 100}},
      {"width follows height", 100, 50, false, {160, 80}},
      {"zero reference width", 0, 50, true, {200, 80}},
      {"zero reference height", 100, 0, false, {200, 80}},
  };
  for (const Case& c : cases) {
    auto* canvas = engine::RectTransform::create_object("Canvas");
    canvas->add_component<engine::Canvas>();
    auto* go = engine::RectTransform::create_object(c.what, &canvas->transform());
    auto* rt = engine::RectTransform::of(*go);
    rt->set_anchors(glm::vec2(0.5f), glm::vec2(0.5f));
    rt->set_size_delta({200, 80});
    auto* fit = go->add_component<AutoRectTransSize>();
    fit->_width = c.width;
    fit->_height = c.height;
    fit->_alignWay = c.alignWay;
    run_frames(1);
    EXPECT_FLOAT_EQ(rt->size_delta().x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(rt->size_delta().y, c.expected.y) << c.what;
  }
}

// Guards the layer scaler's second look at the end of the first frame (the scaler lays out
// during that frame) and the billboard's rotation copy.
TEST_F(SceneFittersTest, LayerScalerAndBillboard) {
  auto* canvas = engine::RectTransform::create_object("Canvas");
  auto* scaler = canvas->add_component<engine::CanvasScaler>();
  canvas->transform().set_local_scale(glm::vec3(0.5f));
  auto* layer = engine::GameObject::create("Layer");
  layer->add_component<Native2DLayerScaler>()->referenceCanvas = engine::Ref<engine::CanvasScaler>(scaler);
  run_frames(1);
  const glm::vec3 scale = layer->transform().local_scale();
  EXPECT_NEAR(scale.x, canvas->transform().local_scale().x * 100.0f, 1e-4);
  EXPECT_GT(scale.x, 1.0f);

  auto* cam_go = engine::GameObject::create("Main Camera");
  cam_go->set_tag("MainCamera");
  cam_go->add_component<engine::Camera>();
  auto* board = engine::GameObject::create("Board");
  board->add_component<Billboard>();
  run_frames(1);
  cam_go->transform().set_rotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
  run_frames(1);
  const glm::quat q = board->transform().rotation();
  EXPECT_NEAR(std::abs(glm::dot(q, cam_go->transform().rotation())), 1.0f, 1e-5);
}

}  // namespace
}  // namespace sprout::test
