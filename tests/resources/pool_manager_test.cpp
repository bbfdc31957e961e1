// PoolManager: the pools' rules (refill by 5, Init adding on top, one entry per object, copies
// staying under the manager), the mends (a template that makes nothing, copies destroyed while
// waiting, putting back a destroyed object), the typed pools and the script binding.
#include "resources/pool_manager.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/registry/component_registry.h"
#include "lua/binding/lua_box.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/lua_vm_fixture.h"

namespace sprout {
namespace {

using engine::GameObject;

class PoolManagerTest : public test::EngineTest {
 protected:
  PoolManagerTest() {
    manager_object_ = GameObject::create("[PoolManager]");
    pool_ = manager_object_->add_component<PoolManager>();
    bubble_ = GameObject::create("Bubble");
    GameObject::create("Shine", &bubble_->transform());
  }

  engine::Transform* home() { return &manager_object_->transform(); }

  GameObject* manager_object_ = nullptr;
  PoolManager* pool_ = nullptr;
  GameObject* bubble_ = nullptr;
};

// Catches: a wrong refill count, handing out the newest instead of the oldest, or a taken copy
// left inactive, renamed wrongly or moved away from the manager.
TEST_F(PoolManagerTest, GetOnAnEmptyPoolMakesFiveAndHandsOutTheFirst) {
  EXPECT_EQ(PoolManager::Instance(), pool_);
  GameObject* first = pool_->Get(*bubble_);
  ASSERT_TRUE(first);
  EXPECT_NE(first, bubble_);
  EXPECT_TRUE(first->active_self());
  EXPECT_EQ(first->name(), "Bubble");
  EXPECT_EQ(first->transform().parent(), home());
  EXPECT_EQ(first->transform().child_count(), 1);  // the template's whole tree
  EXPECT_EQ(pool_->waiting("Bubble"), 4);
  EXPECT_EQ(home()->child_count(), 5);
  for (int i = 1; i < 5; ++i) {
    GameObject& waiting = home()->child(i)->game_object();
    EXPECT_FALSE(waiting.active_self());
    EXPECT_EQ(waiting.name(), "Bubble");
  }
  EXPECT_EQ(pool_->Get(*bubble_), &home()->child(1)->game_object());  // oldest first
}

// Catches: Init replacing instead of adding, or adding to a pool that already holds enough.
TEST_F(PoolManagerTest, InitAddsOnTopUnlessThePoolHoldsEnough) {
  struct Case {
    int before;
    int count;
    int after;
  };
  const Case cases[] = {{3, 10, 13}, {10, 10, 10}, {12, 10, 12}, {0, 0, 0}};
  for (const auto& c : cases) {
    GameObject* tmpl = GameObject::create("Drop" + std::to_string(c.before) + "_" + std::to_string(c.count));
    if (c.before > 0) pool_->Init(*tmpl, c.before);
    pool_->Init(*tmpl, c.count);
    EXPECT_EQ(pool_->waiting(tmpl->name()), c.after) << c.before << " then " << c.count;
  }
}

// Catches: a pool listing one object twice (handed out twice at once), and BackToPool not
// putting the object to sleep under the manager with the pool's name.
TEST_F(PoolManagerTest, BackToPoolKeepsOneEntryPerObject) {
  GameObject* b = pool_->Get(*bubble_);
  GameObject* elsewhere = GameObject::create("Elsewhere");
  b->transform().set_parent(&elsewhere->transform());
  pool_->BackToPool("Bubble", b);
  pool_->BackToPool("Bubble", b);
  EXPECT_EQ(pool_->waiting("Bubble"), 5);
  EXPECT_FALSE(b->active_self());
  EXPECT_EQ(b->transform().parent(), home());
  pool_->BackToPool("Foam", GameObject::create("Loose"));  // another name feeds another pool
  EXPECT_EQ(pool_->waiting("Foam"), 1);
  EXPECT_EQ(home()->child(home()->child_count() - 1)->game_object().name(), "Foam");
}

// Catches: a template that makes nothing sending Get into an endless refill loop, or failing
// without saying so.
TEST_F(PoolManagerTest, TemplateThatMakesNothingGivesNullOnce) {
  std::string error;
  auto prefab = engine::Prefab::parse(R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Gone"}]})",
                                      "Gone", &error);
  ASSERT_TRUE(prefab) << error;
  prefab->release();
  EXPECT_EQ(pool_->Get(prefab), nullptr);
  EXPECT_TRUE(log_->contains("PoolManager>>> Get: template 'Gone' made no copy"));
  EXPECT_EQ(pool_->waiting("Gone"), 0);
}

// Catches: a copy destroyed while it waited (at once or queued for the end of the frame) being
// handed out, and a destroyed object put back into a pool.
TEST_F(PoolManagerTest, DestroyedCopiesAreSkippedAndNotTakenBack) {
  pool_->Init(*bubble_, 3);
  GameObject& oldest = home()->child(0)->game_object();
  GameObject& second = home()->child(1)->game_object();
  GameObject& third = home()->child(2)->game_object();
  engine().world().destroy_immediate(&oldest);
  second.destroy();  // queued: still there this frame
  EXPECT_EQ(pool_->Get(*bubble_), &third);
  EXPECT_EQ(pool_->waiting("Bubble"), 0);

  GameObject* doomed = pool_->Get(*bubble_);  // refilled
  ASSERT_TRUE(doomed);
  int before = pool_->waiting("Bubble");
  doomed->destroy();
  pool_->BackToPool("Bubble", doomed);
  EXPECT_EQ(pool_->waiting("Bubble"), before);
  EXPECT_TRUE(doomed->active_self());  // left alone
  run_frames(1);
  pool_->BackToPool("Bubble", nullptr);
  EXPECT_EQ(pool_->waiting("Bubble"), before);
}

class Fish : public engine::Component {
 public:
  const char* type_name() const override { return "Fish"; }
};

// Catches: typed pools named after the object instead of the component type, or Get handing
// back the template's own component.
TEST_F(PoolManagerTest, TypedPoolsAreNamedAfterTheType) {
  engine::ComponentRegistry::register_component<Fish>("Fish");
  auto* tmpl = GameObject::create("Nemo")->add_component<Fish>();
  pool_->Init(*tmpl, 2);
  EXPECT_EQ(pool_->waiting("Fish"), 2);
  Fish* f = pool_->Get(*tmpl);
  ASSERT_TRUE(f);
  EXPECT_NE(f, tmpl);
  EXPECT_EQ(f->game_object().name(), "Fish");
  pool_->BackToPool(f);
  EXPECT_EQ(pool_->waiting("Fish"), 2);
  engine::ComponentRegistry::unregister_type("Fish");
}

// Catches: a destroyed manager keeping its pools or staying Instance, and a later manager not
// replacing an earlier one.
TEST_F(PoolManagerTest, LastManagerCreatedIsTheInstance) {
  auto* second = GameObject::create("[PoolManager2]")->add_component<PoolManager>();
  EXPECT_EQ(PoolManager::Instance(), second);
  second->game_object().destroy();
  run_frames(1);
  EXPECT_EQ(PoolManager::Instance(), nullptr);
}

class PoolManagerLuaTest : public test::WithLuaVm<PoolManagerTest> {};

// Catches: the script binding missing an operation, refusing a prefab template, or raising on a
// destroyed object put back (which the pool ignores).
TEST_F(PoolManagerLuaTest, ScriptsUseThePool) {
  std::string error;
  auto prefab = engine::Prefab::parse(R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Star"}]})",
                                      "Star", &error);
  ASSERT_TRUE(prefab) << error;
  lua::push_shared_ptr(vm_->L(), prefab);
  lua_setglobal(vm_->L(), "star");
  run(R"(
    local pool = PoolManager.Instance
    local bubble = GameObject.Find("Bubble")
    pool:Init(bubble, 2)
    local a = pool:Get(bubble)
    local s = pool:Get(star)
    pool:BackToPool("Bubble", a)
    pool:BackToPool("Bubble", a)
    local dead = GameObject.New("Dead")
    Object.DestroyImmediate(dead)
    pool:BackToPool("Bubble", dead)
    pool:BackToPool("Bubble", nil)
    result = a.name .. "," .. s.name .. "," .. tostring(a.activeSelf) .. "," .. tostring(s.activeSelf)
  )");
  EXPECT_EQ(global("result"), "Bubble,Star,false,true");
  EXPECT_EQ(pool_->waiting("Bubble"), 2);
  EXPECT_EQ(pool_->waiting("Star"), 4);
}

}  // namespace
}  // namespace sprout
