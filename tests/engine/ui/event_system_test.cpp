// Pointer events from scripted input: taps, drags, hover, and the pointer-over-UI test.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/engine/ui/ui_test_support.h"

namespace sprout::test {
namespace {

using engine::PointerDevice;
using Log = std::vector<std::string>;

class EventSystemTest : public UITest {
 protected:
  void SetUp() override {
    canvas_ = make_canvas("Canvas");
    a_ = make_image("A", canvas_->transform(), {0, 0, 100, 100});
    b_ = make_image("B", canvas_->transform(), {200, 0, 100, 100});
  }
  engine::Canvas* canvas_ = nullptr;
  engine::UIImage* a_ = nullptr;
  engine::UIImage* b_ = nullptr;
};

// A tap delivers enter, down, up, click, exit in that order, once each, on the frames the
// finger changes.
TEST_F(EventSystemTest, TapClicksOnce) {
  record(a_->game_object(), "A");
  play()->tap(0, {50, 50}, 2);
  run_frames(1);
  EXPECT_EQ(events_, (Log{"A:enter", "A:down"}));
  run_frames(1);
  EXPECT_EQ(events_.size(), 2u);
  run_frames(3);
  EXPECT_EQ(events_, (Log{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

// Handles presses and hover only (a button).
class ClickOnly : public engine::Component,
                  public engine::PointerEnterHandler,
                  public engine::PointerExitHandler,
                  public engine::PointerDownHandler,
                  public engine::PointerUpHandler,
                  public engine::PointerClickHandler {
 public:
  ClickOnly(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  void on_pointer_enter(engine::PointerEventData&) override { log_->push_back(name_ + ":enter"); }
  void on_pointer_exit(engine::PointerEventData&) override { log_->push_back(name_ + ":exit"); }
  void on_pointer_down(engine::PointerEventData&) override { log_->push_back(name_ + ":down"); }
  void on_pointer_up(engine::PointerEventData&) override { log_->push_back(name_ + ":up"); }
  void on_pointer_click(engine::PointerEventData&) override { log_->push_back(name_ + ":click"); }

 private:
  Log* log_;
  std::string name_;
};

// Handles drags only (a scroll view).
class DragOnly : public engine::Component,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  DragOnly(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  void on_begin_drag(engine::PointerEventData&) override { log_->push_back(name_ + ":begin_drag"); }
  void on_drag(engine::PointerEventData& e) override {
    log_->push_back(name_ + ":drag");
    last = e.position;
  }
  void on_end_drag(engine::PointerEventData&) override { log_->push_back(name_ + ":end_drag"); }
  glm::vec2 last{0.0f};

 private:
  Log* log_;
  std::string name_;
};

// Releasing over another object: up goes to the pressed object and nothing clicks; moving
// less than the drag threshold still clicks.
TEST_F(EventSystemTest, ClickNeedsReleaseOnThePressedObject) {
  a_->game_object().add_component<ClickOnly>(&events_, "A");
  b_->game_object().add_component<ClickOnly>(&events_, "B");
  auto t = play();
  t->press(0, {50, 50}).move(1, {250, 50}).release(2);
  t->press(4, {50, 50}).move(5, {58, 50}).release(6);
  run_frames(8);
  EXPECT_EQ(events_, (Log{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit",  //
                          "A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

// A drag past the threshold begins on the drag handler above the pressed button, takes the
// press away from the button (up, no click), follows the pointer and drops on what is under
// it at the release.
TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndDrops) {
  auto* drag = a_->game_object().add_component<DragOnly>(&events_, "A");
  auto* button = make_image("C", a_->transform(), {10, 10, 80, 80});
  button->game_object().add_component<ClickOnly>(&events_, "C");
  record(b_->game_object(), "B");
  auto t = play();
  t->press(0, {50, 50}).move(1, {55, 50}).move(2, {80, 50}).move(3, {250, 50}).release(4);
  run_frames(2);
  EXPECT_EQ(events_, (Log{"C:enter", "C:down"}));  // 5 px: below the 10 px threshold
  run_frames(1);
  EXPECT_EQ(events_, (Log{"C:enter", "C:down", "A:begin_drag", "C:up", "A:drag"}));
  run_frames(3);
  EXPECT_EQ(events_, (Log{"C:enter", "C:down", "A:begin_drag", "C:up", "A:drag", "C:exit", "B:enter", "A:drag",
                          "B:drop", "A:end_drag", "B:exit"}));
  EXPECT_EQ(drag->last, glm::vec2(250, 50));
}

// A handler that marks the event as dragging at pointer-down gets drags from the first move
// and the end of the drag, without a begin from the event system.
TEST_F(EventSystemTest, DraggingSetAtPointerDownSkipsTheThreshold) {
  record(a_->game_object(), "A")->start_drag_on_down = true;
  play()->press(0, {50, 50}).move(1, {52, 50}).release(2);
  run_frames(4);
  EXPECT_EQ(events_, (Log{"A:enter", "A:down", "A:drag", "A:up", "A:click", "A:end_drag", "A:exit"}));
}

// Events go to the nearest handler above the hit object; enter and exit go along the branch
// and parents shared by the old and new objects see no exit.
TEST_F(EventSystemTest, EventsBubbleAndHoverTracksTheBranch) {
  record(canvas_->game_object(), "Canvas");
  auto* child = make_image("Child", a_->transform(), {10, 10, 20, 20});
  record(child->game_object(), "Child");
  auto t = play(PointerDevice::Mouse);
  t->move(0, {15, 15}).move(1, {50, 50}).move(2, {250, 50}).press(3, {250, 50}).release(4);
  run_frames(2);
  EXPECT_EQ(events_, (Log{"Child:enter", "Canvas:enter", "Child:exit"}));
  events_.clear();
  run_frames(3);
  // B has no handler: the press goes to the canvas.
  EXPECT_EQ(events_, (Log{"Canvas:down", "Canvas:up", "Canvas:click"}));
}

// Buttons raise on_click from a tap, and not when not interactable.
TEST_F(EventSystemTest, ButtonClicksWhenInteractable) {
  auto* button = a_->game_object().add_component<engine::Button>();
  int clicks = 0;
  button->on_click.subscribe([&] { ++clicks; });
  auto t = play();
  t->tap(0, {50, 50}).tap(4, {50, 50});
  run_frames(3);
  EXPECT_EQ(clicks, 1);
  button->set_interactable(false);
  run_frames(3);
  EXPECT_EQ(clicks, 1);
}

// The pointer-over-UI test: true over a graphic (also in the frame the finger goes down), false
// over empty screen, false without an event system.
TEST_F(EventSystemTest, PointerOverUi) {
  auto t = play();
  t->press(0, {50, 50}).move(2, {150, 150}).release(4);
  bool at_down = false;
  // A component reading the state in its update, as sprite input code does.
  struct Probe : engine::Component {
    bool* out;
    explicit Probe(bool* o) : out(o) {}
    void update() override { *out = engine::is_pointer_over_ui(); }
  };
  engine::GameObject::create("Probe")->add_component<Probe>(&at_down);
  run_frames(1);
  EXPECT_TRUE(at_down);
  EXPECT_TRUE(engine::EventSystem::current()->is_pointer_over_game_object(0));
  run_frames(2);
  EXPECT_FALSE(at_down);
  EXPECT_FALSE(engine::EventSystem::current()->is_pointer_over_game_object(0));

  engine::EventSystem::current()->set_enabled(false);
  EXPECT_EQ(engine::EventSystem::current(), nullptr);
  EXPECT_FALSE(engine::is_pointer_over_ui());
}

}  // namespace
}  // namespace sprout::test
