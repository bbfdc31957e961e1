// The record of one touch on the sprite layer: made at the touch-down and shared by every event
// of that touch. World positions; objects read null once destroyed.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sprout {

struct TouchEvent {
  glm::vec3 pressPosition{0.0f};  // where the finger went down
  glm::vec3 position{0.0f};       // where it is now
  glm::vec3 detal{0.0f};          // movement since the previous move event (the content's name)
  engine::Ref<engine::GameObject> pressObject;      // under the finger at the touch-down
  engine::Ref<engine::GameObject> pointerOnObject;  // under the finger now
};

}  // namespace sprout
