// Pointer input from scripted timelines: per-frame button and touch states.
#include <gtest/gtest.h>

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
