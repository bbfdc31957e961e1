// Pointer input from scripted timelines: per-frame button and touch states.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

using engine::Input;
using engine::InputSystem;
using engine::InputTimeline;
using engine::PointerDevice;
using engine::TouchPhase;

std::string fmt_touch(const engine::Touch& t) {
  return "[" + std::to_string(t.finger_id) + " " + std::to_string(static_cast<int>(t.phase)) + " " +
         std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y)) + "]";
}

class InputTest : public EngineTest {
 protected:
  std::shared_ptr<InputTimeline> play(PointerDevice device = PointerDevice::Touch) {
    auto t = std::make_shared<InputTimeline>(device);
    InputSystem::current().add_source(t);
    return t;
  }
  // "d" down this frame, "h" held, "u" up this frame, "." none, for button 0.
  std::string button_trace(int frames) {
    std::string s;
    for (int i = 0; i < frames; ++i) {
      run_frames(1);
      s += Input::get_mouse_button_down(0) ? 'd' : Input::get_mouse_button_up(0) ? 'u' : Input::get_mouse_button(0) ? 'h' : '.';
    }
    return s;
  }
};

// A touch shows as button 0 through mouse simulation: down for exactly one frame, held while
// the finger stays, up for one frame; the position follows the finger.
TEST_F(InputTest, TapIsDownHeldUpOnConsecutiveFrames) {
  play()->press(1, {10, 20}).move(2, {15, 25}).release(4);
  EXPECT_EQ(button_trace(7), ".dhhu..");
  EXPECT_EQ(Input::mouse_position(), glm::vec2(15, 25));  // the finger lifted where it was
}

// Pressing and releasing inside one frame must still give a down frame and then an up frame.
TEST_F(InputTest, PressAndReleaseInOneFrameSpreadOverTwo) {
  auto t = play(PointerDevice::Mouse);
  t->press(0, {5, 5}).release(0).press(0, {6, 6}).release(0);
  EXPECT_EQ(button_trace(5), "dudu.");
}

// Touches report their phase and movement per frame; finger ids stay with their touches.
TEST_F(InputTest, TouchPhasesAndDeltas) {
  auto t = play();
  t->press(0, {100, 100}, 0).press(1, {200, 200}, 1).move(2, {110, 90}, 0).release(3, 1);
  run_frames(1);
  ASSERT_EQ(Input::touch_count(), 1);
  EXPECT_EQ(Input::get_touch(0).phase, TouchPhase::Began);
  run_frames(1);
  ASSERT_EQ(Input::touch_count(), 2);
  EXPECT_EQ(Input::get_touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::get_touch(1).finger_id, 1);
  EXPECT_EQ(Input::get_touch(1).phase, TouchPhase::Began);
  run_frames(1);
  EXPECT_EQ(Input::get_touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::get_touch(0).delta_position, glm::vec2(10, -10));
  run_frames(1);
  EXPECT_EQ(Input::get_touch(0).delta_position, glm::vec2(0, 0));
  EXPECT_EQ(Input::get_touch(1).phase, TouchPhase::Ended);
  run_frames(1);
  EXPECT_EQ(Input::touch_count(), 1);
}

// With multi-touch off a second finger is not seen at all, not even after the first lifts.
TEST_F(InputTest, MultiTouchOffIgnoresExtraFingers) {
  Input::set_multi_touch_enabled(false);
  auto t = play();
  t->press(0, {1, 1}, 0).press(1, {2, 2}, 1).release(2, 0).move(3, {3, 3}, 1).release(4, 1);
  for (int i = 0; i < 5; ++i) {
    run_frames(1);
    for (const auto& touch : Input::touches()) EXPECT_EQ(touch.finger_id, 0) << "frame " << i;
  }
}

// A frame-by-frame picture of the pointers: touches with phase and position, then button 0.
std::string pointer_trace(int frames, const std::function<void()>& each_frame = {}) {
  std::string s;
  for (int i = 0; i < frames; ++i) {
    if (each_frame) each_frame();
    engine::Engine::current().run_frames(1);
    s += std::to_string(i) + ":";
    for (const auto& t : Input::touches()) {
      s += fmt_touch(t);
    }
    s += Input::get_mouse_button_down(0) ? "d" : Input::get_mouse_button_up(0) ? "u" : Input::get_mouse_button(0) ? "h" : ".";
    s += " ";
  }
  return s;
}

// Catches a recording that loses or repeats an event held over to a later frame, loses events
// pushed outside a source (as a window pushes them), or files them under the wrong frame:
// played back through a timeline, the recording must give the same pointer frames.
TEST_F(InputTest, RecordedEventsReplayToTheSameFrames) {
  const int kFrames = 9;
  InputSystem::current().set_recording(true);
  play()->press(1, {10, 20}, 0).release(1, 0).press(1, {30, 40}, 0).move(3, {35, 45}, 0)
      .press(3, {90, 90}, 1).release(5, 0).release(6, 1);
  int frame = 0;
  const std::string live = pointer_trace(kFrames, [&] {
    if (++frame == 7) InputSystem::current().push({engine::RawPointerKind::TouchDown, 2, {5, 6}});
  });
  const std::vector<engine::RecordedPointerEvent> recorded = InputSystem::current().recorded();
  ASSERT_FALSE(recorded.empty());

  restart_engine();
  auto replay = play();
  // The timeline counts from the first frame stepped after it is added: engine frame 1.
  for (const auto& r : recorded) replay->event(r.frame - 1, r.event);
  EXPECT_EQ(pointer_trace(kFrames), live);
}

// Input state belongs to one engine: a new engine (which may reuse the old one's address)
// starts with nothing pressed.
TEST_F(InputTest, StateDoesNotOutliveItsEngine) {
  play()->press(0, {1, 1});
  run_frames(2);
  ASSERT_TRUE(Input::get_mouse_button(0));
  restart_engine();
  run_frames(1);
  EXPECT_FALSE(Input::get_mouse_button(0));
  EXPECT_EQ(Input::touch_count(), 0);
}

}  // namespace
}  // namespace sprout::test
