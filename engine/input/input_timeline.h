// Recorded pointer input by frame index, replayed into the input system: tests script taps,
// drags and hovers and get the same frames every run.
//
//   auto timeline = std::make_shared<InputTimeline>();
//   timeline->press(0, {100, 100}).move(1, {120, 100}).release(2);
//   InputSystem::current().add_source(timeline);
//   engine.run_frames(3);
//
// Frame 0 is the first frame stepped after the timeline is added. Events of one frame are
// pushed in the order they were recorded. Touch timelines drive fingers; mouse timelines
// drive button 0 (a move with the button up is a hover).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_source.h"
#include "engine/input/touch.h"

namespace sprout::engine {

enum class PointerDevice { Touch, Mouse };

class InputTimeline : public InputSource {
 public:
  explicit InputTimeline(PointerDevice device = PointerDevice::Touch) : device_(device) {}

  InputTimeline& press(int64_t frame, glm::vec2 position, int finger = 0);
  InputTimeline& move(int64_t frame, glm::vec2 position, int finger = 0);
  InputTimeline& release(int64_t frame, glm::vec2 position, int finger = 0);
  // Releases where the finger last was.
  InputTimeline& release(int64_t frame, int finger = 0);
  // Press at `frame`, release `hold_frames` later at the same place.
  InputTimeline& tap(int64_t frame, glm::vec2 position, int64_t hold_frames = 1, int finger = 0);
  // Press at `from_frame`, one evenly spaced move per following frame reaching `to` at
  // `to_frame`, release there one frame later (so the last move is seen as a drag).
  InputTimeline& drag(int64_t from_frame, int64_t to_frame, glm::vec2 from, glm::vec2 to, int finger = 0);
  // Any raw event (scroll, other buttons, cancels).
  InputTimeline& event(int64_t frame, RawPointerEvent e);

  // The last frame with an event, or -1 when empty.
  int64_t last_frame() const;

  void attached(int64_t frame_count) override { origin_ = frame_count + 1; }
  void poll(InputSystem& input, int64_t frame_count) override;
  bool finished() const override { return next_ >= events_.size(); }

 private:
  struct Entry {
    int64_t frame;
    RawPointerEvent event;
  };
  InputTimeline& add(int64_t frame, RawPointerKind touch_kind, RawPointerKind mouse_kind, glm::vec2 position, int finger);
  glm::vec2 last_position(int finger) const;

  PointerDevice device_;
  std::vector<Entry> events_;  // kept sorted by frame, stable
  size_t next_ = 0;
  int64_t origin_ = 1;
};

}  // namespace sprout::engine
