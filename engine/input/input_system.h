// The pointer state of one engine: touches and the mouse, rebuilt at the start of every
// frame's input phase from the events that sources pushed since the last frame.
//
// Frame semantics: a press or release is visible ("down"/"up" this frame) for exactly one
// frame. When one frame's events would both press and release the same finger or button, the
// later events of that finger or button wait for the next frame, so a tap always shows a down
// frame and an up frame. With multi-touch off, only the first finger on the screen is seen.
// With mouse simulation on (the default), the oldest touch also drives mouse button 0 and the
// mouse position, as scripts written for touch screens expect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/touch.h"

namespace sprout::engine {

class Engine;
class InputSource;

// An event as the input system took it in, with the frame (the engine's frame count) whose
// input phase saw it first.
struct RecordedPointerEvent {
  int64_t frame = 0;
  RawPointerEvent event;
};

struct MouseState {
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 scroll_delta{0.0f};
  bool held[3] = {false, false, false};
  bool down[3] = {false, false, false};
  bool up[3] = {false, false, false};
  bool present = false;  // a mouse event was ever seen
};

class InputSystem {
 public:
  // The input state of `engine`, created (with its frame hook) on first use.
  static InputSystem& of(Engine& engine);
  static InputSystem& current();

  explicit InputSystem(Engine& engine);
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Queues an event for the next input phase.
  void push(const RawPointerEvent& event);
  void add_source(std::shared_ptr<InputSource> source);
  void remove_source(const std::shared_ptr<InputSource>& source);

  // Touches of this frame, oldest first (ended ones are reported for the frame they ended in).
  const std::vector<Touch>& touches() const { return touches_; }
  // The real mouse, without touch simulation.
  const MouseState& raw_mouse() const { return mouse_; }
  // The mouse as scripts read it: driven by the oldest touch while any touch is present.
  const MouseState& mouse() const { return simulated_; }

  bool multi_touch_enabled() const { return multi_touch_; }
  void set_multi_touch_enabled(bool on) { multi_touch_ = on; }
  bool simulate_mouse_with_touches() const { return simulate_mouse_; }
  void set_simulate_mouse_with_touches(bool on) { simulate_mouse_ = on; }

  // While recording, every event reaching an input phase for the first time is kept with its
  // frame: events a source pushes, a window's and those pushed directly. An event held over to
  // a later frame (a second change in one frame) is kept once, at the frame it was pushed for,
  // so playing the list back through a timeline gives the same frames again.
  void set_recording(bool on) { recording_ = on; }
  const std::vector<RecordedPointerEvent>& recorded() const { return recorded_; }

  // Drops all touches, buttons and queued events (as when the app loses focus).
  void reset();
  // Runs the input phase: polls sources and applies their events. Called by the frame hook.
  void begin_frame();

 private:
  bool apply(const RawPointerEvent& e, std::vector<int>& touched_fingers, int& touched_buttons);
  Touch* find_touch(int finger);
  void update_simulated_mouse();

  Engine* engine_;
  std::vector<std::shared_ptr<InputSource>> sources_;
  std::vector<RawPointerEvent> queue_;
  size_t held_over_ = 0;  // events at the front of queue_ that an earlier frame put off
  std::vector<Touch> touches_;
  std::vector<double> touch_changed_at_;  // unscaled time of each touch's last change
  std::vector<int> ignored_fingers_;      // fingers that went down while multi-touch was off
  MouseState mouse_;
  MouseState simulated_;
  bool multi_touch_ = true;
  bool simulate_mouse_ = true;
  bool recording_ = false;
  std::vector<RecordedPointerEvent> recorded_;
};

}  // namespace sprout::engine
