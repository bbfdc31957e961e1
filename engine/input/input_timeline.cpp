// Scripted pointer timelines for tests.
#include "engine/input/input_timeline.h"

#include <algorithm>

#include "engine/input/input_system.h"

namespace sprout::engine {

// The list must stay sorted by frame, because poll() stops at the first later entry and
// last_frame() reads the back.
InputTimeline& InputTimeline::event(int64_t frame, RawPointerEvent e) {
  // Keep frame order while preserving recording order within a frame.
  auto at = std::upper_bound(events_.begin(), events_.end(), frame,
                             [](int64_t f, const Entry& x) { return f < x.frame; });
  events_.insert(at, Entry{frame, e});
  return *this;
}

InputTimeline& InputTimeline::add(int64_t frame, RawPointerKind touch_kind, RawPointerKind mouse_kind,
                                  glm::vec2 position, int finger) {
  RawPointerEvent e;
  e.kind = device_ == PointerDevice::Touch ? touch_kind : mouse_kind;
  // A mouse timeline uses button 0 for everything and ignores the finger.
  e.id = device_ == PointerDevice::Touch ? finger : 0;
  e.position = position;
  return event(frame, e);
}

InputTimeline& InputTimeline::press(int64_t frame, glm::vec2 position, int finger) {
  return add(frame, RawPointerKind::TouchDown, RawPointerKind::MouseDown, position, finger);
}

InputTimeline& InputTimeline::move(int64_t frame, glm::vec2 position, int finger) {
  return add(frame, RawPointerKind::TouchMove, RawPointerKind::MouseMove, position, finger);
}

InputTimeline& InputTimeline::release(int64_t frame, glm::vec2 position, int finger) {
  return add(frame, RawPointerKind::TouchUp, RawPointerKind::MouseUp, position, finger);
}

// Searches back from the highest frame, not from the latest call, and gives (0, 0) when nothing
// matches. Scroll entries are skipped because their position is an amount.
glm::vec2 InputTimeline::last_position(int finger) const {
  int id = device_ == PointerDevice::Touch ? finger : 0;
  for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
    if (it->event.id == id && it->event.kind != RawPointerKind::Scroll) return it->event.position;
  }
  return glm::vec2(0.0f);
}

InputTimeline& InputTimeline::release(int64_t frame, int finger) { return release(frame, last_position(finger), finger); }

InputTimeline& InputTimeline::tap(int64_t frame, glm::vec2 position, int64_t hold_frames, int finger) {
  press(frame, position, finger);
  // Held for at least one frame: a hold of 0 at frame 5 still releases at frame 6.
  return release(frame + std::max<int64_t>(hold_frames, 1), position, finger);
}

// From frame 10 to 14 this presses at 10, moves at 11, 12 and 13 to 25, 50 and 75 percent of the
// way, reaches the end at 14 and releases at 15. With equal frames it still takes one step: press
// at 10, move at 11, release at 12.
InputTimeline& InputTimeline::drag(int64_t from_frame, int64_t to_frame, glm::vec2 from, glm::vec2 to, int finger) {
  press(from_frame, from, finger);
  int64_t steps = std::max<int64_t>(to_frame - from_frame, 1);
  for (int64_t i = 1; i < steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    move(from_frame + i, from + (to - from) * t, finger);
  }
  // The last move uses the target itself, so no rounding from the interpolation remains.
  move(from_frame + steps, to, finger);
  return release(from_frame + steps + 1, to, finger);
}

// An empty timeline gives -1, which is below frame 0.
int64_t InputTimeline::last_frame() const { return events_.empty() ? -1 : events_.back().frame; }

void InputTimeline::poll(InputSystem& input, int64_t frame_count) {
  // Scripted frames count from origin_: with origin_ at 100, an entry for frame 3 is due at frame
  // count 103.
  int64_t frame = frame_count - origin_;
  // Events of frames already gone (a timeline extended late) go out at once.
  while (next_ < events_.size() && events_[next_].frame <= frame) input.push(events_[next_++].event);
}

}  // namespace sprout::engine
