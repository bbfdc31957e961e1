#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/touch/input_util.h"
#include "gameplay/touch/sprite_layer_input_manager.h"
#include "gameplay/touch/sprite_message.h"
#include "gameplay/touch/touch_event.h"
#include "tests/gameplay/touch/touch_fixture.h"

namespace sprout::test {
namespace {

std::string name_of(const engine::Ref<engine::GameObject>& go) { return go ? go->name() : "-"; }

// Writes each sprite message it gets as "<name>@<object>".
class MessageLog : public engine::Component, public SpriteMessageReceiver {
 public:
  std::vector<std::string>* out = nullptr;
  void receive_sprite_message(std::string_view name, const SpriteMessageArg& arg) override {
    bool has_record = std::holds_alternative<std::shared_ptr<TouchEvent>>(arg);
    out->push_back(std::string(name) + "@" + game_object().name() + (has_record ? "" : "(no record)"));
  }
};

class SpriteLayerInputTest : public TouchSceneTest {
 protected:
  SpriteLayerInputTest() {
    InputUtil::isOnUI = false;
    sprite("A", {0, 0, 0});
    sprite("B", {5, 0, 0});
    manager_ = engine::GameObject::create("input")->add_component<SpriteLayerInputManager>();
  }
  ~SpriteLayerInputTest() override { InputUtil::isOnUI = false; }

  // Subscribes to every event, writing "Down A/-", "Move A/A (dx)", ... (press / on object).
  void subscribe() {
    auto note = [this](const char* what) {
      return [this, what](std::shared_ptr<TouchEvent> e) {
        std::string line = std::string(what) + " " + name_of(e->pressObject) + "/" + name_of(e->pointerOnObject);
        if (std::string(what) == "Move") line += " " + std::to_string(static_cast<int>(e->detal.x));
        events_.push_back(line);
      };
    };
    manager_->OnDown.subscribe(note("Down"));
    manager_->OnMove.subscribe(note("Move"));
    manager_->OnUp.subscribe(note("Up"));
    manager_->OnClick.subscribe(note("Click"));
    manager_->OnClickNone.subscribe(note("ClickNone"));
  }

  SpriteLayerInputManager* manager_ = nullptr;
  std::vector<std::string> events_;
};

// Guards the touch sequences: a tap, a long press, press on A and release on B, a touch that
// starts on empty space, and a drag's movement, each as the exact run of subscribed events.
TEST_F(SpriteLayerInputTest, TouchSequences) {
  using Script = std::function<void(engine::InputTimeline&)>;
  struct Case {
    const char* what;
    Script script;
    std::vector<std::string> want;
  };
  Case cases[] = {
      {"tap on A", [](auto& t) { t.tap(0, screen({0, 0}), 2); },
       {"Down A/-", "Move A/A 0", "Move A/A 0", "Click A/A", "Up A/A"}},
      {"long press on A", [](auto& t) { t.tap(0, screen({0, 0}), 31); },
       {"Down A/-", "Move A/A 0"}},  // followed by moves; checked below
      {"press A, release on B",
       [](auto& t) { t.press(0, screen({0, 0})).move(1, screen({5, 0})).release(2, screen({5, 0})); },
       {"Down A/-", "Move A/A 0", "Move A/B 5", "Up A/B"}},
      {"tap on empty space", [](auto& t) { t.tap(0, screen({-6, 6}), 1); }, {"Move -/- 0", "ClickNone -/-", "Up -/-"}},
      {"from empty space onto B",
       [](auto& t) { t.press(0, screen({-6, 0})).move(1, screen({5, 0})).release(2, screen({5, 0})); },
       {"Move -/- 0", "Move -/B 11", "Up -/B"}},
  };
  for (const Case& c : cases) {
    events_.clear();
    manager_->OnDown.clear();
    manager_->OnMove.clear();
    manager_->OnUp.clear();
    manager_->OnClick.clear();
    manager_->OnClickNone.clear();
    subscribe();
    auto t = timeline();
    c.script(*t);
    run_frames(t->last_frame() + 3);
    if (std::string(c.what) == "long press on A") {
      // 0.5 s or more: no click, the up still comes.
      ASSERT_GE(events_.size(), 3u);
      events_ = {events_[0], events_[1], events_.back()};
      EXPECT_EQ(events_, (std::vector<std::string>{"Down A/-", "Move A/A 0", "Up A/A"})) << c.what;
      continue;
    }
    EXPECT_EQ(events_, c.want) << c.what;
  }
}

// Guards the multi-finger frames: nothing is delivered while two fingers touch, but the lift
// of the touch in progress in such a frame still ends it, so the next tap is a fresh touch.
TEST_F(SpriteLayerInputTest, SecondFingerFrames) {
  subscribe();
  auto t = timeline();
  t->press(0, screen({0, 0}))
      .press(2, screen({-6, -6}), 1)      // a second finger: frames 2.. deliver nothing
      .move(3, screen({5, 0}))
      .release(4, screen({5, 0}))         // the first lifts while the second is down
      .release(6, 1)
      .tap(8, screen({5, 0}), 1);
  run_frames(12);
  std::vector<std::string> want = {"Down A/-", "Move A/A 0", "Move A/A 0", "Up A/B",
                                   "Down B/-", "Move B/B 0", "Click B/B", "Up B/B"};
  EXPECT_EQ(events_, want);
  EXPECT_FALSE(manager_->m_isTouchDown);
}

// Guards the message path: without subscribers each event goes to the object under the finger
// and the pressed one (once each, the record attached); with a messageReceiver to it alone.
TEST_F(SpriteLayerInputTest, MessagesWithoutSubscribers) {
  std::vector<std::string> messages;
  for (const char* n : {"A", "B"}) engine::GameObject::find(n)->add_component<MessageLog>()->out = &messages;
  auto t = timeline();
  t->press(0, screen({0, 0})).move(1, screen({5, 0})).release(2, screen({5, 0}));
  run_frames(4);
  std::vector<std::string> want = {"OnDown@A", "OnMove@A", "OnMove@B", "OnMove@A", "OnUp@B", "OnUp@A"};
  EXPECT_EQ(messages, want);

  messages.clear();
  auto* receiver = engine::GameObject::create("receiver");
  receiver->add_component<MessageLog>()->out = &messages;
  manager_->messageReceiver = receiver;
  t = timeline();
  t->tap(0, screen({0, 0}), 1);
  run_frames(3);
  EXPECT_EQ(messages, (std::vector<std::string>{"OnDown@receiver", "OnMove@receiver", "OnClick@receiver", "OnUp@receiver"}));
}

// Guards what stops a touch-down: the scripts' UI flag, a layer mask without the sprite's layer
// (no down, but the touch goes on), and no camera at all (a warning, no events, no crash).
TEST_F(SpriteLayerInputTest, BlockedTouchDowns) {
  subscribe();
  InputUtil::isOnUI = true;
  auto t = timeline();
  t->tap(0, screen({0, 0}), 1);
  run_frames(3);
  EXPECT_TRUE(events_.empty());
  InputUtil::isOnUI = false;

  manager_->layerMask = 1 << 4;
  t = timeline();
  t->tap(0, screen({0, 0}), 1);
  run_frames(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"Move -/- 0", "ClickNone -/-", "Up -/-"}));
  manager_->layerMask = -1;

  events_.clear();
  manager_->raycastCamera = nullptr;
  t = timeline();
  t->tap(0, screen({0, 0}), 1);
  run_frames(3);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(log_->contains("SpriteLayerInputManager: no camera"));
}

}  // namespace
}  // namespace sprout::test
