// Copying a live object tree: fields through the registry records, children, flags and
// transforms, references inside the tree re-pointed and outside ones kept, components without a
// record, and the placements Instantiate offers.
#include "engine/registry/object_copy.h"

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/engine/bundle/prefab_test_components.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using test::Follower;
using test::Mover;
using test::Stop;

// A component no registry record describes.
class Unrecorded : public Component {
 public:
  const char* type_name() const override { return "Unrecorded"; }
};

class ObjectCopyTest : public sprout::test::EngineTest {
 protected:
  test::TestComponentTypes types_;

  // Ship (layer 5, tag Player, Mover) / Engine (inactive) and Tail (Follower, disabled) / Tip.
  GameObject* ship() {
    GameObject* ship = GameObject::create("Ship");
    ship->set_layer(5);
    ship->set_tag("Player");
    ship->transform().set_local_position({1, 2, 3});
    ship->transform().set_local_scale({2, 2, 2});
    GameObject* engine_part = GameObject::create("Engine", &ship->transform());
    engine_part->set_active(false);
    GameObject* tail = GameObject::create("Tail", &ship->transform());
    tail->transform().set_local_position({0, -1, 0});
    auto* follower = tail->add_component<Follower>();
    follower->gap = 0.25f;
    follower->set_enabled(false);
    GameObject* tip = GameObject::create("Tip", &tail->transform());
    auto* m = ship->add_component<Mover>();
    m->speed = 4.5f;
    m->lives = 7;
    m->label = "hero";
    m->target = engine_part;
    m->buddy = follower;
    m->waypoints = {Ref<GameObject>(ship), Ref<GameObject>(tip), Ref<GameObject>(outside_)};
    m->weights = {0.5f, 2};
    m->stops = {Stop{"dock", 2.5f, Ref<GameObject>(tail)}, Stop{"far", 1, Ref<GameObject>(outside_)}};
    return ship;
  }

  GameObject* outside_ = GameObject::create("Harbour");
};

// Catches: a field, child, flag, layer or transform value lost in the copy, or a reference that
// still points into the original (or one to the outside that was dropped).
TEST_F(ObjectCopyTest, CopiesFieldsChildrenAndRepointsInnerReferences) {
  GameObject* original = ship();
  GameObject* copy = instantiate_object(*original);
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->name(), "Ship");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_TRUE(copy->active_in_hierarchy());
  EXPECT_EQ(copy->transform().local_scale(), glm::vec3(2, 2, 2));
  ASSERT_EQ(copy->transform().child_count(), 2);
  GameObject& engine_part = copy->transform().child(0)->game_object();
  GameObject& tail = copy->transform().child(1)->game_object();
  EXPECT_EQ(engine_part.name(), "Engine");
  EXPECT_FALSE(engine_part.active_self());
  EXPECT_EQ(tail.transform().local_position(), glm::vec3(0, -1, 0));
  ASSERT_EQ(tail.transform().child_count(), 1);
  GameObject& tip = tail.transform().child(0)->game_object();

  auto* follower = tail.get_component<Follower>();
  ASSERT_TRUE(follower);
  EXPECT_FLOAT_EQ(follower->gap, 0.25f);
  EXPECT_FALSE(follower->enabled());

  auto* m = copy->get_component<Mover>();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->speed, 4.5f);
  EXPECT_EQ(m->lives, 7);
  EXPECT_EQ(m->label, "hero");
  EXPECT_EQ(m->weights, (std::vector<float>{0.5f, 2}));
  EXPECT_EQ(m->target.get(), &engine_part);
  EXPECT_EQ(m->buddy.get(), follower);
  ASSERT_EQ(m->waypoints.size(), 3u);
  EXPECT_EQ(m->waypoints[0].get(), copy);
  EXPECT_EQ(m->waypoints[1].get(), &tip);
  EXPECT_EQ(m->waypoints[2].get(), outside_);
  ASSERT_EQ(m->stops.size(), 2u);
  EXPECT_EQ(m->stops[0].label, "dock");
  EXPECT_EQ(m->stops[0].at.get(), &tail);
  EXPECT_EQ(m->stops[1].at.get(), outside_);

  // The original is untouched.
  auto* om = original->get_component<Mover>();
  EXPECT_EQ(om->target.get(), &original->transform().child(0)->game_object());
  EXPECT_EQ(om->waypoints[0].get(), original);
}

// Catches: components waking before their fields are copied, or a copy of an inactive
// original that wakes anyway.
TEST_F(ObjectCopyTest, CopiesWakeWithTheirFieldsAndKeepTheActiveFlag) {
  GameObject* original = ship();
  GameObject* copy = instantiate_object(*original);
  auto* m = copy->get_component<Mover>();
  EXPECT_TRUE(m->woke);
  EXPECT_FLOAT_EQ(m->awake_speed, 4.5f);
  EXPECT_TRUE(m->awake_saw_target);

  original->set_active(false);
  GameObject* sleeping = instantiate_object(*original);
  EXPECT_FALSE(sleeping->active_self());
  EXPECT_FALSE(sleeping->get_component<Mover>()->woke);
}

// Catches: a component without a record crashing the copy or being silently dropped, and a
// field of the copy left pointing at the original's unrecorded component.
TEST_F(ObjectCopyTest, ComponentWithoutRecordIsLeftOutAndLogged) {
  GameObject* original = GameObject::create("Box");
  original->add_component<Unrecorded>();
  auto* m = original->add_component<Mover>();
  GameObject* copy = instantiate_object(*original);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_component<Unrecorded>(), nullptr);
  EXPECT_TRUE(copy->get_component<Mover>());
  EXPECT_TRUE(log_->contains("Instantiate: 'Box': component 'Unrecorded' has no registry record"));
  (void)m;
}

// Catches: a copy placed inside its own original being copied again (endless or doubled trees).
TEST_F(ObjectCopyTest, CopyPlacedInsideItsOriginalIsNotCopiedAgain) {
  GameObject* original = ship();
  Placement at;
  at.parent = &original->transform();
  GameObject* copy = instantiate_object(*original, at);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->transform().parent(), &original->transform());
  EXPECT_EQ(copy->transform().child_count(), 2);  // Engine and Tail, not a copy of itself
  EXPECT_EQ(original->transform().child_count(), 3);
}

// Catches: the wrong pose for each placement Instantiate offers.
TEST_F(ObjectCopyTest, PlacementsPutTheCopyWhereAsked) {
  GameObject* holder = GameObject::create("Holder");
  holder->transform().set_position({10, 0, 0});
  GameObject* original = GameObject::create("Leaf", &holder->transform());
  original->transform().set_local_position({1, 0, 0});  // world (11, 0, 0)
  GameObject* other = GameObject::create("Other");
  other->transform().set_position({0, 5, 0});
  glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));

  struct Case {
    const char* what;
    Placement at;
    glm::vec3 world;
  };
  Placement local;
  local.parent = &other->transform();
  Placement stays = local;
  stays.world_position_stays = true;
  Placement top;
  top.world_position_stays = true;
  Placement explicit_pose = local;
  explicit_pose.position = glm::vec3(3, 3, 3);
  explicit_pose.rotation = turn;
  const Case cases[] = {
      {"under a parent, local values kept", local, {1, 5, 0}},
      {"under a parent, world position kept", stays, {11, 0, 0}},
      {"at the top, world position kept", top, {11, 0, 0}},
      {"at an explicit position", explicit_pose, {3, 3, 3}},
  };
  for (const auto& c : cases) {
    GameObject* copy = instantiate_object(*original, c.at);
    ASSERT_TRUE(copy) << c.what;
    EXPECT_EQ(copy->transform().parent(), c.at.parent) << c.what;
    glm::vec3 p = copy->transform().position();
    EXPECT_NEAR(glm::length(p - c.world), 0.0f, 1e-4f) << c.what;
  }
  GameObject* turned = instantiate_object(*original, explicit_pose);
  EXPECT_NEAR(glm::dot(turned->transform().rotation(), turn), 1.0f, 1e-4f);
}

// Catches: an object copied from inside its own destruction (its tree half gone) instead of
// being refused.
TEST_F(ObjectCopyTest, OriginalBeingDestroyedIsRefused) {
  struct CopiesOnDestroy : Component {
    GameObject** out;
    explicit CopiesOnDestroy(GameObject** o) : out(o) {}
    void on_destroy() override { *out = instantiate_object(game_object()); }
  };
  GameObject* original = ship();
  GameObject* copied = original;
  original->add_component<CopiesOnDestroy>(&copied);
  original->destroy();
  run_frames(1);
  EXPECT_EQ(copied, nullptr);
  EXPECT_TRUE(log_->contains("is being destroyed and cannot be copied"));
}

}  // namespace
}  // namespace sprout::engine
