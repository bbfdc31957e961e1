// Whether the pointer is over user-interface controls, for components that leave such touches
// to the UI. `isOnUI` is the scripts' own flag: set while a UI panel covers the scene, it makes
// every check answer true.
#pragma once

#include <glm/vec2.hpp>

namespace sprout::engine {
class Canvas;
}

namespace sprout {

class InputUtil {
 public:
  static inline bool isOnUI = false;

  // isOnUI, else IsPointerOverGameObject().
  static bool CheckMouseOnUI();
  // False without a UI event system; otherwise whether a pointer is over a UI element, or a UI
  // ray cast at the pointer hits one.
  static bool IsPointerOverGameObject();
  // isOnUI, else whether the canvas's graphics are hit at the screen position (false without
  // an event system or a canvas).
  static bool IsPointerOverGameObject(const engine::Canvas* canvas, glm::vec2 screen);
};

}  // namespace sprout
