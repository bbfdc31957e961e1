// What the event system tells pointer handlers: where the pointer is and was, what it hit,
// and which objects it pressed, drags and hovers. Object references read as null once the
// object is destroyed.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sprout::engine {

class Graphic;

struct RaycastResult {
  Ref<GameObject> game_object;
  Ref<Graphic> graphic;
  Ref<Component> module;  // the ray caster that found it
  float distance = 0;
  int sorting_layer = 0;
  int sorting_order = 0;
  int depth = 0;  // position in the draw order: higher is drawn later, on top
  glm::vec3 world_position{0.0f};
  glm::vec2 screen_position{0.0f};

  bool is_valid() const { return game_object.get() != nullptr; }
};

// Numbered as content stores them.
enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
 public:
  int pointer_id = -1;  // -1 for the mouse, the finger id for touches
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 press_position{0.0f};
  glm::vec2 scroll_delta{0.0f};
  InputButton button = InputButton::Left;
  int click_count = 0;
  double click_time = 0;  // unscaled time of the last press
  bool eligible_for_click = false;
  // Handlers may set this in a pointer-down handler to skip the drag threshold.
  bool dragging = false;
  bool use_drag_threshold = true;
  bool used = false;

  Ref<GameObject> pointer_enter;      // the object the pointer is over
  Ref<GameObject> pointer_press;      // the object that took the press (down or click handler)
  Ref<GameObject> last_press;
  Ref<GameObject> raw_pointer_press;  // the object hit at the press, handler or not
  Ref<GameObject> pointer_drag;       // the object receiving drag events
  RaycastResult pointer_current_raycast;
  RaycastResult pointer_press_raycast;
  std::vector<Ref<GameObject>> hovered;  // pointer_enter and its parents that got an enter

  bool is_pointer_moving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  bool is_scrolling() const { return scroll_delta.x != 0.0f || scroll_delta.y != 0.0f; }
  void use() { used = true; }
};

}  // namespace sprout::engine
