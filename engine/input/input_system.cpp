// Events are applied in the order sources pushed them; see the header for the one-change-per-
// frame rule that keeps taps visible.
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/input/input_source.h"

namespace sprout::engine {
namespace {

// Only the address matters: it is the key under which the engine's service is found.
const int kServiceKey = 0;

bool is_touch(RawPointerKind k) {
  return k == RawPointerKind::TouchDown || k == RawPointerKind::TouchMove || k == RawPointerKind::TouchUp ||
         k == RawPointerKind::TouchCancel;
}

bool is_button(RawPointerKind k) { return k == RawPointerKind::MouseDown || k == RawPointerKind::MouseUp; }

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

// The cast relies on this key being used for an InputSystem alone. The frame hook captures a raw
// pointer, so it adds no ownership of the service.
InputSystem& InputSystem::of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<InputSystem*>(found.get());
  auto service = std::make_shared<InputSystem>(engine);
  InputSystem* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::Input, [raw] { raw->begin_frame(); });
  return *raw;
}

InputSystem& InputSystem::current() { return of(Engine::current()); }

InputSystem::InputSystem(Engine& engine) : engine_(&engine) {}

void InputSystem::push(const RawPointerEvent& event) { queue_.push_back(event); }

void InputSystem::add_source(std::shared_ptr<InputSource> source) {
  if (!source) return;
  // Told the frame count before it joins the list, and so before its first poll.
  source->attached(engine_->time().frame_count);
  sources_.push_back(std::move(source));
}

void InputSystem::remove_source(const std::shared_ptr<InputSource>& source) {
  // Removes every copy of the source, should it have been added more than once.
  std::erase(sources_, source);
}

void InputSystem::reset() {
  queue_.clear();
  held_over_ = 0;
  touches_.clear();
  touch_changed_at_.clear();
  ignored_fingers_.clear();
  // Position and presence survive the reset so that the pointer does not jump to the corner. Held
  // buttons are dropped without an up frame.
  glm::vec2 keep = mouse_.position;
  bool present = mouse_.present;
  mouse_ = MouseState{};
  mouse_.position = keep;
  mouse_.present = present;
  update_simulated_mouse();
}

// An ended touch stays listed for the rest of its frame but no longer matches, so a stray move
// after the release is ignored. The pointer is good until touches_ next changes size.
Touch* InputSystem::find_touch(int finger) {
  for (auto& t : touches_) {
    if (t.finger_id == finger && !ended(t.phase)) return &t;
  }
  return nullptr;
}

void InputSystem::begin_frame() {
  const double now = engine_->time().unscaled_time;

  // What changed last frame is history now.
  for (size_t i = 0; i < touches_.size();) {
    if (ended(touches_[i].phase)) {
      touches_.erase(touches_.begin() + static_cast<long>(i));
      // touch_changed_at_ runs parallel to touches_, so both lose the same index.
      touch_changed_at_.erase(touch_changed_at_.begin() + static_cast<long>(i));
      continue;
    }
    touches_[i].phase = TouchPhase::Stationary;
    touches_[i].delta_position = glm::vec2(0.0f);
    ++i;
  }
  for (int b = 0; b < 3; ++b) mouse_.down[b] = mouse_.up[b] = false;
  mouse_.delta = glm::vec2(0.0f);
  mouse_.scroll_delta = glm::vec2(0.0f);

  // Sources may add or remove sources while polled.
  auto sources = sources_;
  // Walks a copy, so a source added during polling is first polled next frame, and one removed
  // meanwhile still gets this poll.
  for (auto& s : sources) s->poll(*this, engine_->time().frame_count);
  std::erase_if(sources_, [](const std::shared_ptr<InputSource>& s) { return s->finished(); });

  std::vector<RawPointerEvent> later;
  std::vector<int> changed_fingers;
  std::vector<int> deferred_fingers;
  int changed_buttons = 0;
  int deferred_buttons = 0;
  auto events = std::move(queue_);
  queue_.clear();
  if (recording_) {
    const int64_t frame = engine_->time().frame_count;
    // Events held over sit at the front and were recorded when first seen: with one held over and
    // four queued, indexes 1 to 3 are recorded.
    for (size_t i = std::min(held_over_, events.size()); i < events.size(); ++i) recorded_.push_back({frame, events[i]});
  }
  for (const auto& e : events) {
    // Once one event of a finger waits, its later ones wait too, moves included, or they would
    // overtake it. Down, Up, Down in one frame thus spreads over three frames, one change in each.
    if (is_touch(e.kind) && contains(deferred_fingers, e.id)) {
      later.push_back(e);
      continue;
    }
    // Button 2 gives bit 4. An id outside 0 to 2 gives 0, which matches no mask, so such an event
    // is never put off.
    const int bit = (e.id >= 0 && e.id < 3) ? (1 << e.id) : 0;
    if (is_button(e.kind) && (deferred_buttons & bit)) {
      later.push_back(e);
      continue;
    }
    // A second press/release of the same finger or button in one frame waits for the next.
    bool second_change = (e.kind == RawPointerKind::TouchDown || e.kind == RawPointerKind::TouchUp ||
                          e.kind == RawPointerKind::TouchCancel)
                             ? contains(changed_fingers, e.id)
                             : (is_button(e.kind) && (changed_buttons & bit));
    if (second_change) {
      if (is_touch(e.kind)) deferred_fingers.push_back(e.id);
      else deferred_buttons |= bit;
      later.push_back(e);
      continue;
    }
    // apply() notes which fingers and buttons really changed; a repeated press that changes
    // nothing does not make a later release wait.
    if (apply(e, changed_fingers, changed_buttons)) {
      if (is_touch(e.kind)) {
        for (size_t i = 0; i < touches_.size(); ++i) {
          if (touches_[i].finger_id == e.id) touch_changed_at_[i] = now;
        }
      }
    }
  }
  queue_ = std::move(later);
  // The next poll appends behind these events, so this count separates old from new when
  // recording.
  held_over_ = queue_.size();

  // Zero for a touch changed this frame; a finger last changed at 2.0 reads 0.5 when now is 2.5.
  for (size_t i = 0; i < touches_.size(); ++i) touches_[i].delta_time = now - touch_changed_at_[i];
  update_simulated_mouse();
}

// Returns true when a touch changed.
bool InputSystem::apply(const RawPointerEvent& e, std::vector<int>& changed_fingers, int& changed_buttons) {
  const double now = engine_->time().unscaled_time;
  switch (e.kind) {
    case RawPointerKind::TouchDown: {
      // An ignored finger stays ignored until its own up or cancel, even if the first finger lifts
      // before that.
      if (contains(ignored_fingers_, e.id)) return false;
      if (Touch* t = find_touch(e.id)) {  // a down for a finger already down reads as a move
        t->delta_position += e.position - t->position;
        t->position = e.position;
        // Began is kept through moves in the same frame, or the press would never be seen.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        return true;
      }
      // Ended touches do not count, so a new finger is accepted in the very frame the previous one
      // lifted.
      if (!multi_touch_ && std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return !ended(t.phase); })) {
        ignored_fingers_.push_back(e.id);
        return false;
      }
      Touch t;
      t.finger_id = e.id;
      t.position = t.raw_position = e.position;
      t.phase = TouchPhase::Began;
      touches_.push_back(t);
      touch_changed_at_.push_back(now);
      changed_fingers.push_back(e.id);
      return true;
    }
    case RawPointerKind::TouchMove: {
      Touch* t = find_touch(e.id);
      if (!t) return false;
      // Adds up over the frame: moves from x 10 to 14 and then 20 give 4 + 6 = 10.
      t->delta_position += e.position - t->position;
      t->position = e.position;
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return true;
    }
    case RawPointerKind::TouchUp:
    case RawPointerKind::TouchCancel: {
      if (contains(ignored_fingers_, e.id)) {
        std::erase(ignored_fingers_, e.id);
        return false;
      }
      Touch* t = find_touch(e.id);
      if (!t) return false;
      // The release may carry a new position, so its last stretch of movement is counted as well.
      t->delta_position += e.position - t->position;
      t->position = e.position;
      t->phase = e.kind == RawPointerKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      changed_fingers.push_back(e.id);
      return true;
    }
    case RawPointerKind::MouseMove:
      mouse_.present = true;
      mouse_.delta += e.position - mouse_.position;
      mouse_.position = e.position;
      return false;
    case RawPointerKind::MouseDown:
    case RawPointerKind::MouseUp: {
      mouse_.present = true;
      mouse_.delta += e.position - mouse_.position;
      mouse_.position = e.position;
      // Other buttons still move the pointer but have no state to keep.
      if (e.id < 0 || e.id >= 3) return false;
      bool down = e.kind == RawPointerKind::MouseDown;
      // A repeated press or release changes nothing, so it must not raise down or up again.
      if (mouse_.held[e.id] == down) return false;
      mouse_.held[e.id] = down;
      (down ? mouse_.down : mouse_.up)[e.id] = true;
      changed_buttons |= 1 << e.id;
      return false;
    }
    case RawPointerKind::Scroll:
      // A scroll event carries its amount in the position field.
      mouse_.scroll_delta += e.position;
      return false;
  }
  return false;
}

void InputSystem::update_simulated_mouse() {
  glm::vec2 last = simulated_.position;
  // Starts from the real mouse, so scroll and buttons 1 and 2 pass through even while a touch
  // drives button 0.
  simulated_ = mouse_;
  if (simulate_mouse_ && !touches_.empty()) {
    // An ended touch is still at the front during its last frame, which is what gives button 0 its
    // up frame.
    const Touch& t = touches_.front();
    simulated_.position = t.position;
    simulated_.delta = t.delta_position;
    simulated_.held[0] = !ended(t.phase);
    simulated_.down[0] = t.phase == TouchPhase::Began;
    simulated_.up[0] = ended(t.phase);
  } else if (!mouse_.present) {
    simulated_.position = last;  // a lifted finger leaves the pointer where it was
  }
}

}  // namespace sprout::engine
