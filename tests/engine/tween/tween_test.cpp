// Value tweens on the virtual clock (1/60 s per frame): timing, delay, time scale, easing,
// callbacks and killing.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

using engine::Ease;
using engine::Tweens;

class TweenTest : public EngineTest {
 protected:
  TweenTest() { run_frames(1); }  // past the first frame, whose delta is 0
};

// A linear tween is halfway at half its duration and exactly at the target at the end, with
// one completion call.
TEST_F(TweenTest, LinearMoveHitsHalfwayAndEnd) {
  auto* go = engine::GameObject::create("Mover");
  int completed = 0;
  Tweens::local_move(go->transform(), glm::vec3(60, 0, 0), 1.0)
      ->set_ease(Ease::Linear)
      .on_complete([&] { ++completed; });
  run_frames(30);
  EXPECT_NEAR(go->transform().local_position().x, 30.0f, 1e-3);
  run_frames(30);
  EXPECT_FLOAT_EQ(go->transform().local_position().x, 60.0f);
  EXPECT_EQ(completed, 1);
  run_frames(5);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine::TweenManager::current().active_count(), 0);
}

// The delay holds the start value (read when the delay ends, not when the tween is made).
TEST_F(TweenTest, DelayWaitsAndStartsFromTheValueAtThatTime) {
  auto* go = engine::RectTransform::create_object("Faded");
  auto* group = go->add_component<engine::CanvasGroup>();
  Tweens::fade(*group, 0.0f, 0.3)->set_delay(0.1).set_ease(Ease::Linear);
  run_frames(3);
  group->set_alpha(0.6f);  // changed during the delay
  run_frames(3);           // 0.1 s: the delay has just run out
  EXPECT_NEAR(group->alpha(), 0.6f, 1e-4);
  run_frames(9);  // half of 0.3 s
  EXPECT_NEAR(group->alpha(), 0.3f, 1e-3);
  run_frames(9);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
}

// With the time scale at 0 a normal tween stands still and one that ignores the time scale
// plays on.
TEST_F(TweenTest, IgnoreTimeScaleRunsWhilePaused) {
  auto* go = engine::RectTransform::create_object("Icon");
  auto* image = go->add_component<engine::UIImage>();
  auto* scaled = engine::GameObject::create("Scaled");
  Tweens::fade(*image, 0.0f, 0.5)->set_ease(Ease::Linear).set_ignore_time_scale(true);
  Tweens::scale(scaled->transform(), 3.0f, 0.5)->set_ease(Ease::Linear);
  engine().time().time_scale = 0.0;
  run_frames(15);
  EXPECT_NEAR(image->color().a, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(scaled->transform().local_scale().x, 1.0f);
  engine().time().time_scale = 1.0;
  run_frames(15);
  EXPECT_NEAR(scaled->transform().local_scale().x, 2.0f, 1e-3);
}

// Killing by target stops exactly that target's tweens, silently, or at their end values with
// completion when asked; a destroyed target ends its tweens without a call.
TEST_F(TweenTest, KillByTargetAndDestroyedTargets) {
  auto* a = engine::GameObject::create("A");
  auto* b = engine::GameObject::create("B");
  int a_done = 0, b_done = 0;
  Tweens::local_move(a->transform(), glm::vec3(10, 0, 0), 1.0)->on_complete([&] { ++a_done; });
  Tweens::scale(a->transform(), 2.0f, 1.0)->on_complete([&] { ++a_done; });
  Tweens::local_move(b->transform(), glm::vec3(10, 0, 0), 1.0)->on_complete([&] { ++b_done; });
  run_frames(10);
  EXPECT_TRUE(Tweens::is_tweening(&a->transform()));
  EXPECT_EQ(Tweens::kill(&a->transform()), 2);
  glm::vec3 stopped = a->transform().local_position();
  run_frames(10);
  EXPECT_EQ(a->transform().local_position(), stopped);
  EXPECT_EQ(a_done, 0);
  EXPECT_FALSE(Tweens::is_tweening(&a->transform()));
  EXPECT_TRUE(Tweens::is_tweening(&b->transform()));

  Tweens::scale(a->transform(), 4.0f, 1.0)->on_complete([&] { ++a_done; });
  run_frames(2);
  Tweens::kill(&a->transform(), true);
  EXPECT_FLOAT_EQ(a->transform().local_scale().x, 4.0f);
  EXPECT_EQ(a_done, 1);

  b->destroy();
  run_frames(120);
  EXPECT_EQ(b_done, 0);
  EXPECT_EQ(engine::TweenManager::current().active_count(), 0);
}

// Rotation tweens reach the target orientation by the short way.
TEST_F(TweenTest, LocalRotateReachesTarget) {
  auto* go = engine::GameObject::create("Spinner");
  Tweens::local_rotate(go->transform(), glm::vec3(0, 0, 90), 0.5)->set_ease(Ease::Linear);
  run_frames(15);
  EXPECT_NEAR(go->transform().local_euler_angles().z, 45.0f, 0.1f);
  run_frames(15);
  EXPECT_NEAR(go->transform().local_euler_angles().z, 90.0f, 0.01f);
}

// Yoyo loops come back; a float tween writes through its setter; the default ease is used
// for tweens that set none.
TEST_F(TweenTest, LoopsFloatsAndDefaultEase) {
  float v = 0;
  Tweens::value(0.0f, 1.0f, 0.5, [&](float x) { v = x; })->set_loops(2, engine::LoopType::Yoyo).set_ease(Ease::Linear);
  run_frames(30);
  EXPECT_NEAR(v, 1.0f, 1e-3);
  run_frames(8);
  EXPECT_LT(v, 0.8f);
  run_frames(22);
  EXPECT_NEAR(v, 0.0f, 1e-3);

  float w = 0;
  Tweens::value(0.0f, 1.0f, 1.0, [&](float x) { w = x; });
  run_frames(30);
  EXPECT_NEAR(w, engine::evaluate_ease(Ease::OutQuad, 0.5f), 1e-3);
}

// Every ease starts at 0 and ends at 1; in-out eases pass the middle at 0.5; the numbering of
// linear is fixed.
TEST(Ease, EndpointsAndMiddles) {
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  for (int e = 1; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(engine::evaluate_ease(static_cast<Ease>(e), 0.0f), 0.0f, 1e-5);
    EXPECT_NEAR(engine::evaluate_ease(static_cast<Ease>(e), 1.0f), 1.0f, 1e-5);
    EXPECT_NEAR(engine::evaluate_ease(static_cast<Ease>(e), 0.9999f), 1.0f, 0.05f);
  }
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                 Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce, Ease::InOutElastic}) {
    EXPECT_NEAR(engine::evaluate_ease(e, 0.5f), 0.5f, 1e-4) << static_cast<int>(e);
  }
  EXPECT_LT(engine::evaluate_ease(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(engine::evaluate_ease(Ease::OutQuad, 0.5f), 0.5f);
  EXPECT_GT(engine::evaluate_ease(Ease::OutBack, 0.8f), 1.0f);
}

}  // namespace
}  // namespace sprout::test
