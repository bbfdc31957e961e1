// The SDL window on SDL's dummy video driver: frames presented, mouse events turned into the
// input system's pointer with y flipped, quit and focus passed on; and a clean failure where
// SDL has no video.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/input/input_system.h"
#include "engine/window/window.h"
#include "tests/engine/render/scene_test_support.h"

namespace sprout::test {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FocusRecorder : public engine::Component {
 public:
  void on_application_focus(bool focus) override { last = focus ? 1 : 0; }
  int last = -1;
};

class WindowTest : public SceneTest {
 protected:
  std::unique_ptr<engine::Window> open(engine::WindowOptions options = {}) {
    options.hidden = true;
    std::string error;
    auto w = engine::Window::open(engine(), options, &error);
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
  static void push_button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  static void push_finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }

  ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
};

// Every drawn frame reaches the window, pixel for pixel: catches frames never presented or
// uploaded in the wrong channel order.
TEST_F(WindowTest, PresentsEachFrame) {
  make_camera("Main", engine::Color32(200, 100, 50, 255));
  auto window = open({.width = kW, .height = kH});
  ASSERT_NE(window, nullptr);
  run_frames(3);
  EXPECT_EQ(window->presented_frames(), 3);
  engine::Image shown = window->read_back();
  ASSERT_EQ(shown.width(), kW);
  EXPECT_TRUE(near_rgb(shown.get_pixel(7, 7), engine::Color32(200, 100, 50, 255)));
}

// A click at a window pixel arrives as the mouse at that pixel's centre in screen points,
// y up and scaled to the screen when the window is smaller: catches y left top-down or window
// pixels taken as screen pixels.
TEST_F(WindowTest, MouseBecomesThePointerWithYFlipped) {
  auto window = open({.width = kW / 2, .height = kH / 2});  // half the screen in each direction
  ASSERT_NE(window, nullptr);
  push_button(SDL_MOUSEBUTTONDOWN, 10, 5);
  run_frames(1);
  const auto& mouse = engine::InputSystem::current().mouse();
  EXPECT_TRUE(mouse.down[0]);
  EXPECT_NEAR(mouse.position.x, 21.0f, 1e-3);            // (10 + 0.5) * 2
  EXPECT_NEAR(mouse.position.y, (50 - 5 - 0.5f) * 2, 1e-3);  // 89
  push_button(SDL_MOUSEBUTTONUP, 10, 5);
  run_frames(1);
  EXPECT_TRUE(engine::InputSystem::current().mouse().up[0]);
}

// In touch mode the left button drives finger 0: catches touch content getting no touches.
TEST_F(WindowTest, TouchModeTurnsTheLeftButtonIntoAFinger) {
  auto window = open({.width = kW, .height = kH, .pointer = engine::PointerDevice::Touch});
  ASSERT_NE(window, nullptr);
  push_button(SDL_MOUSEBUTTONDOWN, 30, 40);
  run_frames(1);
  const auto& touches = engine::InputSystem::current().touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Began);
  EXPECT_NEAR(touches[0].position.y, 59.5f, 1e-3);
}

// Fingers of a touch screen arrive as touches with small ids of their own, at their place on
// the screen with y up, whatever the pointer mode: catches SDL's 64-bit finger ids passed on,
// a lifted finger's id not given to the next one, SDL's mouse copy of a finger pressing
// button 0 as well, and the mouse's finger copy counted as a second touch.
TEST_F(WindowTest, TouchScreenFingersBecomeTouches) {
  auto window = open({.width = kW / 2, .height = kH / 2});
  ASSERT_NE(window, nullptr);
  const SDL_TouchID screen = 7;
  push_finger(SDL_FINGERDOWN, screen, 900001, 0.25f, 0.5f);
  push_finger(SDL_FINGERDOWN, screen, 900002, 0.5f, 0.0f);
  push_finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.9f, 0.9f);
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&copy);
  run_frames(1);
  const auto& input = engine::InputSystem::current();
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].finger_id, 0);
  EXPECT_EQ(input.touches()[0].position, glm::vec2(0.25f * kW, 0.5f * kH));
  EXPECT_EQ(input.touches()[1].finger_id, 1);
  EXPECT_EQ(input.touches()[1].position, glm::vec2(0.5f * kW, kH));
  EXPECT_FALSE(input.raw_mouse().held[1]);

  push_finger(SDL_FINGERMOTION, screen, 900002, 0.0f, 1.0f);
  push_finger(SDL_FINGERUP, screen, 900001, 0.25f, 0.5f);
  run_frames(1);
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].phase, engine::TouchPhase::Ended);
  EXPECT_EQ(input.touches()[1].position, glm::vec2(0.0f, 0.0f));

  push_finger(SDL_FINGERDOWN, screen, 900003, 1.0f, 1.0f);
  run_frames(1);
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[1].finger_id, 0);  // the lifted finger's slot
  EXPECT_EQ(input.touches()[1].phase, engine::TouchPhase::Began);
}

// Closing the window quits the engine and focus changes reach components: catches a window
// that cannot be closed or apps that never hear they lost focus.
TEST_F(WindowTest, QuitAndFocusReachTheEngine) {
  auto* rec = engine::GameObject::create("Rec")->add_component<FocusRecorder>();
  auto window = open({.width = kW, .height = kH});
  ASSERT_NE(window, nullptr);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  run_frames(1);
  EXPECT_EQ(rec->last, 0);
  EXPECT_FALSE(engine().quit_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  run_frames(1);
  EXPECT_TRUE(engine().quit_requested());
}

// Without usable video, open() says why and returns null, and the engine runs on: catches a
// crash or a silent failure on machines without a display.
TEST_F(WindowTest, NoVideoFailsCleanly) {
  ScopedEnv none("SDL_VIDEODRIVER", "no-such-driver");
  std::string error;
  auto window = engine::Window::open(engine(), {}, &error);
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log_->contains("no window"));
  run_frames(2);
}

// A window left open when the engine goes detaches itself: catches hooks removed from a dead
// engine when the window is closed later.
TEST_F(WindowTest, OutlivingTheEngineIsSafe) {
  auto window = open({.width = kW, .height = kH});
  ASSERT_NE(window, nullptr);
  restart_engine();
  window.reset();
}

}  // namespace
}  // namespace sprout::test
