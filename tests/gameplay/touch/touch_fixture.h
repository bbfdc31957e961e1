// A 2D scene for the touch components: an orthographic main camera on a 200 x 200 screen that
// shows world (-10, -10) to (10, 10), so world (x, y) is screen (100 + 10x, 100 + 10y), and
// helpers for boxes with colliders and pointer timelines.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {

class TouchSceneTest : public EngineTest {
 protected:
  TouchSceneTest() {
    engine().profile().screen_width = 200;
    engine().profile().screen_height = 200;
    auto* go = engine::GameObject::create("Main Camera");
    go->set_tag("MainCamera");
    go->transform().set_position({0, 0, -10});
    camera_ = go->add_component<engine::Camera>();
    camera_->set_orthographic(true);
    camera_->set_orthographic_size(10);
  }

  static glm::vec2 screen(glm::vec2 world) { return {100 + 10 * world.x, 100 + 10 * world.y}; }

  engine::GameObject* sprite(const std::string& name, glm::vec3 pos, glm::vec2 size = {2, 2}, int layer = 0) {
    auto* go = engine::GameObject::create(name);
    go->transform().set_position(pos);
    go->set_layer(layer);
    go->add_component<engine::BoxCollider2D>()->set_size(size);
    return go;
  }

  std::shared_ptr<engine::InputTimeline> timeline() {
    auto t = std::make_shared<engine::InputTimeline>();
    engine::InputSystem::current().add_source(t);
    return t;
  }

  engine::Camera* camera_ = nullptr;
};

}  // namespace sprout::test
