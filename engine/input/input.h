// The static face of pointer input for components and scripts: reads the current engine's
// InputSystem. Positions are screen pixels, origin bottom-left, y up.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/touch.h"

namespace sprout::engine {

class Input {
 public:
  // Mouse buttons (0 left, 1 right, 2 middle); button 0 follows the oldest touch while touches
  // are simulated as the mouse.
  static bool get_mouse_button(int button);
  static bool get_mouse_button_down(int button);
  static bool get_mouse_button_up(int button);
  static glm::vec2 mouse_position();
  static glm::vec2 mouse_scroll_delta();
  static bool mouse_present();

  static int touch_count();
  // The touch at `index` (oldest first); a default Touch when out of range.
  static Touch get_touch(int index);
  static const std::vector<Touch>& touches();
  static bool touch_supported() { return true; }

  static bool multi_touch_enabled();
  static void set_multi_touch_enabled(bool on);
  static bool simulate_mouse_with_touches();
  static void set_simulate_mouse_with_touches(bool on);
};

}  // namespace sprout::engine
