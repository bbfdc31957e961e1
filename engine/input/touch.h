// One finger on the screen as components read it, and the raw pointer events that input
// sources feed in. Positions are screen pixels with the origin at the bottom-left corner and
// y up, which is what content made for the engine expects; a window source flips its y.
#pragma once

#include <glm/vec2.hpp>

namespace sprout::engine {

// Numbered as content stores them.
enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int finger_id = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta_position{0.0f};  // movement since the previous frame
  glm::vec2 raw_position{0.0f};    // where the finger went down
  TouchPhase phase = TouchPhase::Began;
  double delta_time = 0;  // unscaled seconds since the touch last changed
  int tap_count = 1;
};

enum class RawPointerKind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Scroll };

// What a source reports. `id` is the finger for touches and the button (0 left, 1 right,
// 2 middle) for mouse presses; `position` is the scroll amount for Scroll.
struct RawPointerEvent {
  RawPointerKind kind = RawPointerKind::MouseMove;
  int id = 0;
  glm::vec2 position{0.0f};
};

}  // namespace sprout::engine
