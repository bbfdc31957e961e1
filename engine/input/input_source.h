// Where pointer events come from: a window, or a scripted timeline in tests.
#pragma once

#include <cstdint>

namespace sprout::engine {

class InputSystem;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called once when the source is added, with the frame count of the last stepped frame.
  virtual void attached(int64_t frame_count) { (void)frame_count; }
  // Called at the start of each frame's input phase; pushes this frame's events into `input`.
  virtual void poll(InputSystem& input, int64_t frame_count) = 0;
  // A finished source is dropped by the input system after its poll.
  virtual bool finished() const { return false; }
};

}  // namespace sprout::engine
