#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "gameplay/touch/input_util.h"
#include "gameplay/touch/sprite_drag.h"
#include "gameplay/touch/sprite_message.h"
#include "tests/gameplay/touch/touch_fixture.h"

namespace sprout::test {
namespace {

using engine::GameObject;

// Writes each sprite message it gets as "<name>@<object>:<argument kind>".
class MessageLog : public engine::Component, public SpriteMessageReceiver {
 public:
  std::vector<std::string>* out = nullptr;
  void receive_sprite_message(std::string_view name, const SpriteMessageArg& arg) override {
    const char* kind = std::holds_alternative<GameObject*>(arg)                            ? "object"
                       : std::holds_alternative<std::vector<engine::Collider2D*>>(arg) ? "colliders"
                                                                                           : "none";
    out->push_back(std::string(name) + "@" + game_object().name() + ":" + kind);
  }
};

class SpriteDragTest : public TouchSceneTest {
 protected:
  SpriteDragTest() { InputUtil::isOnUI = false; }

  SpriteDrag* draggable(const std::string& name, glm::vec3 pos) {
    GameObject* go = sprite(name, pos);
    go->add_component<engine::SpriteRenderer>()->set_sorting_order(5);
    return go->add_component<SpriteDrag>();
  }
  // Press at `from`, move to `to` over the frames 1..moves, release one frame later.
  void drag(glm::vec2 from, glm::vec2 to, int moves = 3) {
    auto t = timeline();
    t->drag(0, moves, screen(from), screen(to));
  }
};

// Guards the pick-up rule: with dragIgnoreTop a sprite under another collider cannot be picked
// up; cleared, it can; a sprite on top is picked either way.
TEST_F(SpriteDragTest, PickingUnderAnotherCollider) {
  struct Case {
    bool ignore_top;
    bool covered;
    bool picked;
  };
  for (Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}}) {
    SpriteDrag* d = draggable("A", {0, 0, 0});
    d->dragIgnoreTop = c.ignore_top;
    GameObject* cover = sprite("cover", {0, 0, c.covered ? -1.0f : 1.0f});
    drag({0, 0}, {0, 5});
    run_frames(8);
    EXPECT_EQ(d->transform().position().y > 1, c.picked) << c.ignore_top << c.covered;
    d->game_object().destroy();
    cover->destroy();
    run_frames(1);
  }
}

// Guards the follow: the factor starts at 0.3 and rises by 0.01 per dragged frame, and the
// sprite keeps its offset from the finger.
TEST_F(SpriteDragTest, FollowFactorPerFrame) {
  SpriteDrag* d = draggable("A", {0, 0, 0});
  auto t = timeline();
  t->press(0, screen({0.5f, 0})).move(2, screen({4.5f, 0}));
  // Frame 0 presses; frame 1 begins the drag (keeping the finger's offset of -0.5) and follows
  // with 0.31; the finger moves in frame 2, followed with 0.32, then 0.33 ...
  run_frames(2);
  EXPECT_NEAR(d->follow_factor(), 0.31f, 1e-5);
  float x = 0;
  const float factors[] = {0.32f, 0.33f, 0.34f, 0.35f};
  for (float f : factors) {
    run_frames(1);
    x += (4.0f - x) * f;
    EXPECT_NEAR(d->follow_factor(), f, 1e-5) << f;
    EXPECT_NEAR(d->transform().position().x, x, 1e-3) << f;
  }
  EXPECT_TRUE(d->isDragging());
}

// Guards hover and drop delivery: as messages to the first collider's object (with the dragged
// object) and to the sprite itself (with the colliders) when nobody subscribed; a subscribed
// event replaces the message of its moment and nothing else.
TEST_F(SpriteDragTest, MessagesReplacedBySubscribedEvents) {
  std::vector<std::string> messages, events;
  SpriteDrag* d = draggable("A", {0, 0, 0});
  d->sendHoverEvent = true;
  d->game_object().add_component<MessageLog>()->out = &messages;
  GameObject* slot = sprite("slot", {5, 0, 1});
  slot->add_component<MessageLog>()->out = &messages;
  drag({0, 0}, {5, 0}, 30);
  run_frames(34);
  // The sprite's own collider is found first wherever it is (the trigger is its centre); the
  // first of the others gets the message.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "OnHover@A:colliders");
  EXPECT_EQ(messages.back(), "OnDrop@A:colliders");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "OnDrop@slot:object"), messages.end());

  messages.clear();
  d->dropIgnoreBottom = false;
  d->OnDropColliderAction.subscribe([&](SpriteDrag*, SpriteDrag::Colliders found) {
    events.push_back("drop " + std::to_string(found.size()));
  });
  drag({5, 0}, {5, 0.2f}, 2);
  run_frames(5);
  EXPECT_EQ(events, std::vector<std::string>{"drop 2"});
  for (const std::string& m : messages) EXPECT_EQ(m.rfind("OnDrop", 0), std::string::npos) << m;
  EXPECT_NE(std::find(messages.begin(), messages.end(), "OnHover@slot:object"), messages.end());
}

// Guards each send-back effect's state after the release: right after it and once backDuring
// (0.5 s = 30 frames) has passed; Keep raises no tween start.
TEST_F(SpriteDragTest, BackEffectsOverTime) {
  struct Case {
    DragBackEffect effect;
    bool enabled_after_release;
    float x_at_end;  // NaN: destroyed by then
    float scale_at_end;
    int tween_starts;
  };
  float gone = std::nanf("");
  Case cases[] = {
      {DragBackEffect::None, true, 0, 1, 1},          {DragBackEffect::Immediately, true, 0, 1, 1},
      {DragBackEffect::TweenPosition, false, 0, 1, 1}, {DragBackEffect::TweenScale, false, 0, 1, 1},
      {DragBackEffect::ScaleDestroy, false, gone, 0, 1}, {DragBackEffect::FadeOutDestroy, false, gone, 0, 1},
      {DragBackEffect::Destroy, true, gone, 0, 1},      {DragBackEffect::Keep, true, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SpriteDrag* d = draggable("A", {0, 0, 0});
    d->releaseAutoBack = true;
    d->backEffect = c.effect;
    int starts = 0;
    d->OnTweenStartAction.subscribe([&](SpriteDrag*) { ++starts; });
    engine::Ref<engine::Transform> t(&d->transform());
    engine::Ref<SpriteDrag> ref(d);
    auto tl = timeline();
    tl->press(0, screen({0, 0})).move(2, screen({5, 0})).move(80, screen({5, 0})).release(81, screen({5, 0}));
    run_frames(83);  // the sprite has caught up with the finger and was released
    int what = static_cast<int>(c.effect);
    if (ref && c.effect != DragBackEffect::Destroy) {
      EXPECT_EQ(ref->enabled(), c.enabled_after_release) << what;
    }
    run_frames(40);
    EXPECT_EQ(starts, c.tween_starts) << what;
    if (std::isnan(c.x_at_end)) {
      EXPECT_FALSE(t) << what;
    } else {
      ASSERT_TRUE(t) << what;
      EXPECT_NEAR(t->position().x, c.x_at_end, 1e-3) << what;
      EXPECT_NEAR(t->local_scale().x, c.scale_at_end, 1e-3) << what;
      EXPECT_TRUE(ref->enabled()) << what;
      EXPECT_EQ(ref->backEffect, c.effect) << what;
      t->game_object().destroy();
    }
    run_frames(1);
  }
}

// Guards the mends: Keep with releaseAutoBack takes back the z lift and the sorting order each
// time; a lift during a two-finger frame releases the sprite; a target without a sprite
// renderer is logged and uses "Default".
TEST_F(SpriteDragTest, KeepMultiFingerLiftAndMissingRenderer) {
  SpriteDrag* d = draggable("A", {0, 0, 0});
  d->releaseAutoBack = true;
  d->backEffect = DragBackEffect::Keep;
  d->dragOffsetZ = -2;
  d->dragChangeOrder = 10;
  auto* renderer = d->game_object().get_component<engine::SpriteRenderer>();
  for (int round = 0; round < 2; ++round) {
    glm::vec2 at(d->transform().position());
    drag(at, at + glm::vec2(1, 0));
    run_frames(3);
    EXPECT_EQ(renderer->sorting_order(), 15) << round;
    run_frames(3);
    EXPECT_EQ(renderer->sorting_order(), 5) << round;
    EXPECT_NEAR(d->transform().position().z, 0, 1e-5) << round;
  }

  auto t = timeline();
  glm::vec2 at(d->transform().position());
  t->press(0, screen(at)).move(1, screen(at + glm::vec2(1, 0))).move(2, screen(at + glm::vec2(2, 0)));
  t->press(3, screen({-8, -8}), 1).release(4, screen(at + glm::vec2(2, 0))).release(6, 1);
  run_frames(3);
  EXPECT_TRUE(d->isDragging());
  run_frames(3);
  EXPECT_FALSE(d->isDragging());
  EXPECT_EQ(renderer->sorting_order(), 5);

  // An order from content at the edge of the range saturates rather than overflowing.
  run_frames(2);  // the second finger lifts
  d->releaseAutoBack = false;
  d->dragChangeOrder = std::numeric_limits<int>::max();
  glm::vec2 now(d->transform().position());
  drag(now, now + glm::vec2(0.5f, 0));
  run_frames(3);
  EXPECT_EQ(renderer->sorting_order(), std::numeric_limits<int>::max());
  run_frames(3);
  EXPECT_EQ(renderer->sorting_order(), 0);

  GameObject* bare = sprite("bare", {-5, 5, 0});
  SpriteDrag* b = bare->add_component<SpriteDrag>();
  run_frames(1);
  EXPECT_TRUE(log_->contains("SpriteDrag: 'bare' has no SpriteRenderer"));
  EXPECT_EQ(b->own_sort_layer_name(), "Default");
  EXPECT_EQ(b->dragSortLayerName, "Default");
}

// Guards the valid check: refused, it is asked again on every held frame and the drag begins as
// soon as it passes.
TEST_F(SpriteDragTest, ValidCheckAskedEachHeldFrame) {
  SpriteDrag* d = draggable("A", {0, 0, 0});
  int asked = 0;
  d->DragValidCheckEvent.subscribe([&] { return ++asked >= 3; });
  int begun = 0;
  d->OnBeginDragAction.subscribe([&](SpriteDrag*) { ++begun; });
  drag({0, 0}, {3, 0}, 6);
  run_frames(3);
  EXPECT_EQ(begun, 0);
  EXPECT_FALSE(d->canDrag());
  run_frames(1);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(d->canDrag());
}

}  // namespace
}  // namespace sprout::test
