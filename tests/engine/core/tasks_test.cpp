// Frame-stepped tasks: every kind of wait, chains, and every way a task stops.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

class Host : public Component {};

struct Flag : WaitObject {
  bool waiting = true;
  bool keep_waiting() const override { return waiting; }
};

class TaskTest : public test::EngineTest {
 public:
  Host* host = GameObject::create("host")->add_component<Host>();
  std::vector<std::string> steps;
  int64_t frame() { return engine().time().frame_count; }
};

// Guards that a task runs synchronously up to its first wait and a frame wait resumes next frame.
TEST_F(TaskTest, NextFrameResumesInTheFollowingFrame) {
  auto body = [](TaskTest* t) -> Task {
    t->steps.push_back("a" + std::to_string(t->frame()));
    co_await next_frame();
    t->steps.push_back("b" + std::to_string(t->frame()));
    co_await next_frame();
    t->steps.push_back("c" + std::to_string(t->frame()));
  };
  run_frames(1);
  host->start_task(body(this));
  EXPECT_EQ(steps, (std::vector<std::string>{"a1"}));
  run_frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"a1", "b2", "c3"}));
}

// Guards scaled and real-time waits: a zero time scale freezes the first, not the second.
TEST_F(TaskTest, ScaledAndRealSecondsWaits) {
  bool scaled = false, real = false;
  auto wait_scaled = [](bool* f) -> Task {
    co_await wait_seconds(0.5);
    *f = true;
  };
  auto wait_real = [](bool* f) -> Task {
    co_await wait_real_seconds(0.5);
    *f = true;
  };
  host->start_task(wait_scaled(&scaled));
  host->start_task(wait_real(&real));
  engine().time().time_scale = 0;
  run_frames(40);  // 40/60 s of real time
  EXPECT_TRUE(real);
  EXPECT_FALSE(scaled);
  engine().time().time_scale = 1;
  run_frames(20);
  EXPECT_FALSE(scaled);
  run_frames(15);
  EXPECT_TRUE(scaled);
}

// Guards end-of-frame (same frame, after late update) and physics-step waits.
TEST_F(TaskTest, EndOfFrameAndPhysicsStep) {
  struct Late : Component {
    std::vector<std::string>* s;
    void late_update() override { s->push_back("late"); }
    void fixed_update() override { s->push_back("fixed"); }
  };
  GameObject::create("late")->add_component<Late>()->s = &steps;
  run_frames(1);
  steps.clear();
  auto body = [](std::vector<std::string>* s) -> Task {
    co_await end_of_frame();
    s->push_back("eof");
    co_await next_physics_step();
    s->push_back("physics");
  };
  host->start_task(body(&steps));
  engine().time().fixed_delta_time = 1.0 / 60.0;
  run_frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"fixed", "late", "eof", "fixed", "physics", "late"}));
}

// Guards predicate waits and wait objects, checked once per frame.
TEST_F(TaskTest, UntilPredicateAndWaitObject) {
  int counter = 0;
  auto flag = std::make_shared<Flag>();
  bool after_until = false, after_object = false;
  auto body = [](int* c, std::shared_ptr<Flag> f, bool* a, bool* b) -> Task {
    co_await wait_until([c] { return *c >= 3; });
    *a = true;
    co_await wait_for(std::shared_ptr<const WaitObject>(f));
    *b = true;
  };
  host->start_task(body(&counter, flag, &after_until, &after_object));
  run_frames(2);
  EXPECT_FALSE(after_until);
  counter = 3;
  run_frames(1);
  EXPECT_TRUE(after_until);
  run_frames(3);
  EXPECT_FALSE(after_object);
  flag->waiting = false;
  run_frames(1);
  EXPECT_TRUE(after_object);
}

Task child_task(std::vector<std::string>* s, int frames) {
  s->push_back("child-start");
  for (int i = 0; i < frames; ++i) co_await next_frame();
  s->push_back("child-end");
}

// Guards chains: the outer resumes when the inner ends, and at once when it needs no frame.
TEST_F(TaskTest, AwaitingAnotherTask) {
  auto outer = [](std::vector<std::string>* s) -> Task {
    co_await child_task(s, 0);
    s->push_back("after-sync-child");
    co_await child_task(s, 2);
    s->push_back("outer-end");
  };
  host->start_task(outer(&steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"child-start", "child-end", "after-sync-child", "child-start"}));
  run_frames(2);
  EXPECT_EQ(steps.back(), "outer-end");
}

// Guards stopping: one task, the chain below an outer task, and all tasks of the owner.
TEST_F(TaskTest, StoppingTasks) {
  auto outer = [](std::vector<std::string>* s) -> Task {
    co_await child_task(s, 5);
    s->push_back("outer-end");
  };
  TaskHandle h = host->start_task(outer(&steps));
  ASSERT_TRUE(h);
  EXPECT_EQ(engine().scheduler().size(), 2u);
  host->stop_task(h);
  run_frames(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"child-start"}));
  EXPECT_EQ(engine().scheduler().size(), 0u);

  steps.clear();
  host->start_task(child_task(&steps, 5));
  host->start_task(child_task(&steps, 5));
  host->stop_all_tasks();
  run_frames(10);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "child-end"), 0);
}

// Guards that deactivating or destroying the owner stops its tasks, and that RAII locals run.
TEST_F(TaskTest, OwnerDeactivationAndDestructionStopTasks) {
  auto guard_count = std::make_shared<int>(0);
  auto body = [](std::shared_ptr<int> g, std::vector<std::string>* s) -> Task {
    struct Guard {
      std::shared_ptr<int> g;
      ~Guard() { ++*g; }
    } guard{g};
    co_await wait_seconds(100);
    s->push_back("never");
  };
  host->start_task(body(guard_count, &steps));
  host->game_object().set_active(false);
  EXPECT_EQ(*guard_count, 1);
  host->game_object().set_active(true);
  host->start_task(body(guard_count, &steps));
  host->game_object().destroy();
  run_frames(2);
  EXPECT_EQ(*guard_count, 2);
  EXPECT_TRUE(steps.empty());
}

// Guards a task that stops itself while running: it must not resume and must not crash.
TEST_F(TaskTest, TaskStopsItself) {
  auto body = [](Host* h, std::vector<std::string>* s) -> Task {
    co_await next_frame();
    h->stop_all_tasks();
    s->push_back("after-stop-call");
    co_await next_frame();
    s->push_back("never");
  };
  host->start_task(body(host, &steps));
  run_frames(4);
  EXPECT_EQ(steps, (std::vector<std::string>{"after-stop-call"}));
}

// Guards that a task started during the pass does not run twice in one frame.
TEST_F(TaskTest, TaskStartedInPassWaitsForNextPass) {
  auto inner = [](std::vector<std::string>* s, TaskTest* t) -> Task {
    co_await next_frame();
    s->push_back("inner" + std::to_string(t->frame()));
  };
  auto outer = [&](Host* h) -> Task {
    co_await next_frame();
    h->start_task(inner(&steps, this));
  };
  host->start_task(outer(host));
  run_frames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"inner2"}));
}

}  // namespace
}  // namespace sprout::engine
