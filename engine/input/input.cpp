// The Input facade over the current engine's input system.
#include "engine/input/input.h"

#include "engine/input/input_system.h"

namespace sprout::engine {
namespace {
// Guards the three-entry button arrays; the callers test it first, so a bad number reads as false
// without looking up the engine.
bool valid(int button) { return button >= 0 && button < 3; }
}  // namespace

bool Input::get_mouse_button(int button) { return valid(button) && InputSystem::current().mouse().held[button]; }
bool Input::get_mouse_button_down(int button) { return valid(button) && InputSystem::current().mouse().down[button]; }
bool Input::get_mouse_button_up(int button) { return valid(button) && InputSystem::current().mouse().up[button]; }
glm::vec2 Input::mouse_position() { return InputSystem::current().mouse().position; }
glm::vec2 Input::mouse_scroll_delta() { return InputSystem::current().mouse().scroll_delta; }
// Reads the raw mouse, so touches simulated as a mouse do not count as one being present.
bool Input::mouse_present() { return InputSystem::current().raw_mouse().present; }

int Input::touch_count() { return static_cast<int>(InputSystem::current().touches().size()); }

Touch Input::get_touch(int index) {
  const auto& t = InputSystem::current().touches();
  // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}

// Refers to the live list, which the next input phase changes; copy it to keep a frame's touches.
const std::vector<Touch>& Input::touches() { return InputSystem::current().touches(); }

bool Input::multi_touch_enabled() { return InputSystem::current().multi_touch_enabled(); }
void Input::set_multi_touch_enabled(bool on) { InputSystem::current().set_multi_touch_enabled(on); }
bool Input::simulate_mouse_with_touches() { return InputSystem::current().simulate_mouse_with_touches(); }
// Takes effect when the simulated mouse is next rebuilt, in begin_frame() or reset().
void Input::set_simulate_mouse_with_touches(bool on) { InputSystem::current().set_simulate_mouse_with_touches(on); }

}  // namespace sprout::engine
