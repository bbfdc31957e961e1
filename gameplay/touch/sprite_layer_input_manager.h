// Touch events on sprites by physics layer: the single-finger touch stream becomes down, move,
// up, click on a sprite and click on empty space. Each event goes to the script functions
// subscribed to it, or, when none are, as the sprite message of its name ("OnDown", "OnMove",
// "OnUp", "OnClick", "OnClickNone") with the TouchEvent to `messageReceiver` when set, else to the
// object under the finger and the pressed object when that is another one.
//
// A frame with two or more fingers delivers no down and no move; a lift of the touch in progress
// is still delivered as an up (otherwise the record would stay open with no finger on it). A
// touch-down over user-interface controls is left to them when `isCheckOnUGUI` is set. Without a
// camera (none set and no main camera) a frame is skipped with a warning.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "gameplay/touch/touch_event.h"

namespace sprout::engine {
class Camera;
class Collider2D;
}  // namespace sprout::engine

namespace sprout {

class SpriteLayerInputManager final : public engine::Component {
 public:
  const char* type_name() const override { return "SpriteLayerInputManager"; }

  using TouchHandler = engine::Event<std::shared_ptr<TouchEvent>>;
  TouchHandler OnDown, OnMove, OnUp, OnClick, OnClickNone;

  std::shared_ptr<TouchEvent> m_event;
  bool m_isTouchDown = false;
  double m_touchTimeDelta = 0;
  engine::Ref<engine::Collider2D> m_touchTarget;

  bool isCheckOnUGUI = true;
  int layerMask = -1;
  engine::Ref<engine::Camera> raycastCamera;
  engine::Ref<engine::GameObject> messageReceiver;
  float clickDelta = 0.5f;
  float clickMoveValid = 10000;
  float clickNoneMoveValid = 10000;

  void start() override;
  void update() override;

 private:
  bool world_point(glm::vec3& out);
  engine::GameObject* query(glm::vec3 world);
  void touch_down();
  void touch_move();
  void touch_up();
  void raise(TouchHandler& event, const char* name);
};

}  // namespace sprout
