// Component lifecycle order, activation, deferred destruction and null handles.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/persistent_manager.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void fixed_update() override { note("fixed"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }

 private:
  void note(const char* what) {
    if (journal) journal->push_back(tag_ + ":" + what);
  }
  std::string tag_;
};

class LifecycleTest : public test::EngineTest {
 protected:
  LifecycleTest() { journal = &log; }
  ~LifecycleTest() override { journal = nullptr; }
  std::vector<std::string> log;
};

// Guards the order components rely on: awake and enable at creation, start before the first update.
TEST_F(LifecycleTest, OrderFromCreationToDestruction) {
  auto* go = GameObject::create("a");
  go->add_component<Recorder>();
  EXPECT_EQ(log, (std::vector<std::string>{"r:awake", "r:enable"}));
  log.clear();
  engine().time().fixed_delta_time = 1.0 / 60.0;
  run_frames(2);  // first frame has no delta, so no fixed step yet
  EXPECT_EQ(log, (std::vector<std::string>{"r:start", "r:update", "r:late", "r:fixed", "r:update", "r:late"}));
  log.clear();
  go->destroy();
  EXPECT_TRUE(log.empty()) << "destroy must wait for the end of the frame";
  run_frames(1);
  EXPECT_EQ(log.back(), "r:destroy");
  EXPECT_EQ(log[log.size() - 2], "r:disable");
}

// Guards that an inactive object's components stay asleep until activation, then wake in order.
TEST_F(LifecycleTest, InactiveObjectWakesOnActivation) {
  auto* parent = GameObject::create("p");
  parent->set_active(false);
  auto* child = GameObject::create("c", &parent->transform());
  child->add_component<Recorder>("c");
  run_frames(2);
  EXPECT_TRUE(log.empty());
  parent->set_active(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:awake", "c:enable"}));
  parent->set_active(false);
  EXPECT_EQ(log.back(), "c:disable");
}

// Guards that a disabled component is not updated and starts only once it is enabled.
TEST_F(LifecycleTest, DisabledComponentSkipsUpdateAndDelaysStart) {
  auto* go = GameObject::create("a");
  auto* r = go->add_component<Recorder>();
  r->set_enabled(false);
  log.clear();
  run_frames(2);
  EXPECT_TRUE(log.empty());
  r->set_enabled(true);
  run_frames(1);
  EXPECT_EQ(log[0], "r:enable");
  EXPECT_EQ(log[1], "r:start");
}

// Guards fixed steps: several per long frame, none in a short one.
TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
  // Binary fractions, so the accumulator is exact.
  restart_engine([](EngineOptions& o) { o.virtual_delta = 0.3125; });
  engine().time().fixed_delta_time = 0.125;
  GameObject::create("a")->add_component<Recorder>();
  run_frames(1);
  log.clear();
  run_frames(1);  // 0.3125 s: two fixed steps, 0.0625 s left over
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:fixed"), 2);
  log.clear();
  run_frames(1);  // 0.375 s accumulated: three steps
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:fixed"), 3);
}

// Guards handles: valid until the end of the frame of destroy(), null afterwards; children go too.
TEST_F(LifecycleTest, HandlesReadNullAfterDeferredDestroy) {
  auto* parent = GameObject::create("p");
  auto* child = GameObject::create("c", &parent->transform());
  auto* comp = child->add_component<Recorder>();
  Ref<GameObject> pref(parent), cref(child);
  Ref<Recorder> compref(comp);
  parent->destroy();
  EXPECT_TRUE(pref && cref && compref);
  run_frames(1);
  EXPECT_FALSE(pref);
  EXPECT_FALSE(cref);
  EXPECT_FALSE(compref);
  EXPECT_EQ(GameObject::find("p"), nullptr);
}

// Guards a component destroyed during another's update: no call after its destruction.
TEST_F(LifecycleTest, DestroyDuringUpdateIsSafe) {
  struct Killer : Component {
    Ref<GameObject> victim;
    void update() override {
      if (victim) Engine::current().world().destroy_immediate(victim.get());
    }
  };
  auto* a = GameObject::create("a");
  auto* b = GameObject::create("b");
  a->add_component<Killer>()->victim = b;
  b->add_component<Recorder>();
  run_frames(3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:destroy"), 1);
  EXPECT_LE(std::count(log.begin(), log.end(), "r:update"), 1);
}

// Guards transforms: world position kept or not on reparent, child lookup by path, sibling order.
TEST_F(LifecycleTest, TransformHierarchy) {
  auto* a = GameObject::create("a");
  auto* b = GameObject::create("b");
  a->transform().set_position({10, 0, 0});
  a->transform().set_local_scale({2, 2, 2});
  b->transform().set_position({12, 4, 0});
  b->transform().set_parent(&a->transform(), true);
  EXPECT_NEAR(b->transform().position().x, 12, 1e-4);
  EXPECT_NEAR(b->transform().local_position().x, 1, 1e-4);
  EXPECT_NEAR(b->transform().local_position().y, 2, 1e-4);
  auto* c = GameObject::create("c");
  c->transform().set_local_position({1, 0, 0});
  c->transform().set_parent(&b->transform(), false);
  EXPECT_NEAR(c->transform().position().x, 13, 1e-4);  // b kept its world scale of 1
  EXPECT_EQ(a->transform().find("b/c"), &c->transform());
  EXPECT_EQ(a->transform().find("b/x"), nullptr);
  EXPECT_EQ(GameObject::find("a/b/c"), c);
  auto* d = GameObject::create("d", &a->transform());
  d->transform().set_as_first_sibling();
  EXPECT_EQ(d->transform().sibling_index(), 0);
  EXPECT_EQ(b->transform().sibling_index(), 1);
  c->transform().set_local_euler_angles({0, 0, 90});
  EXPECT_NEAR(c->transform().local_euler_angles().z, 90, 1e-3);
}

class TestManager : public PersistentManager<TestManager> {
 public:
  static constexpr const char* kObjectName = "[TestManager]";
  int inits = 0;

 protected:
  void awake_manager() override { ++inits; }
};

// Guards the manager pattern: created on first use, one copy only, survives scene changes.
TEST_F(LifecycleTest, PersistentManagerIsSingleAndSurvivesSceneLoads) {
  EXPECT_FALSE(TestManager::IsInited());
  TestManager* m = TestManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(TestManager::IsInited());
  EXPECT_EQ(m->game_object().name(), "[TestManager]");
  EXPECT_EQ(TestManager::Instance(), m);
  auto* copy = GameObject::create("copy");
  copy->add_component<TestManager>();
  run_frames(1);
  EXPECT_EQ(GameObject::find("copy"), nullptr);
  EXPECT_EQ(TestManager::Instance(), m);
  EXPECT_EQ(m->inits, 1);
  engine().scenes().add_scene("next", {});
  engine().scenes().load_scene("next");
  run_frames(2);
  EXPECT_EQ(TestManager::Instance(), m);
}

// Guards that a new engine starts without the previous engine's managers.
TEST_F(LifecycleTest, ManagerGoesWithItsEngine) {
  TestManager::Instance();
  restart_engine();
  EXPECT_FALSE(TestManager::IsInited());
}

}  // namespace
}  // namespace sprout::engine
