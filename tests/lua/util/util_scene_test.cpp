// Util's scene-object helpers (Child, Peer, Enable, ClearChild, Add, Get) and TransformExtension.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "lua/util/transform_extension.h"
#include "lua/util/util.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using engine::GameObject;
using engine::Transform;

std::vector<std::string> destroyed;

struct Marker : engine::Component {
  void on_destroy() override { destroyed.push_back(game_object().name()); }
};

struct Other : engine::Component {};

class UtilSceneTest : public test::EngineTest {
 protected:
  // root
  //   a
  //     b
  //       c
  //   sib
  UtilSceneTest() {
    root = GameObject::create("root");
    a = GameObject::create("a", &root->transform());
    b = GameObject::create("b", &a->transform());
    c = GameObject::create("c", &b->transform());
    sib = GameObject::create("sib", &root->transform());
    destroyed.clear();
  }
  GameObject *root, *a, *b, *c, *sib;
};

// Catches paths resolved from the wrong object, and a missing descendant giving anything but none.
TEST_F(UtilSceneTest, ChildAndPeerResolveRelativePaths) {
  EXPECT_EQ(Util::Child(a, "b/c"), c);
  EXPECT_EQ(Util::Child(&a->transform(), "b"), b);
  EXPECT_EQ(Util::Child(root, "a/b/c"), c);
  EXPECT_EQ(Util::Child(a, "c"), nullptr);
  EXPECT_EQ(Util::Child(a, "b/x"), nullptr);
  EXPECT_EQ(Util::Child(static_cast<GameObject*>(nullptr), "b"), nullptr);

  EXPECT_EQ(Util::Peer(a, "sib"), sib);
  EXPECT_EQ(Util::Peer(&sib->transform(), "a/b"), b);
  EXPECT_EQ(Util::Peer(b, "missing"), nullptr);
  EXPECT_EQ(Util::Peer(root, "a"), nullptr);  // a root has no parent to look from
}

// Catches ClearChild destroying at once (breaking the walk), skipping a child, or going first to last.
TEST_F(UtilSceneTest, ClearChildDestroysEveryChildLastFirstAtTheEndOfTheFrame) {
  GameObject* parent = GameObject::create("parent");
  for (const char* n : {"one", "two", "three"}) GameObject::create(n, &parent->transform())->add_component<Marker>();
  Util::ClearChild(&parent->transform());
  EXPECT_EQ(parent->transform().child_count(), 3);  // deferred
  run_frames(1);
  EXPECT_EQ(parent->transform().child_count(), 0);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"three", "two", "one"}));
  Util::ClearChild(nullptr);
}

// Catches Add keeping an old component of the kind, or touching components of other kinds.
TEST_F(UtilSceneTest, AddReplacesEveryComponentOfTheKind) {
  a->add_component<Marker>();
  a->add_component<Marker>();
  Other* other = a->add_component<Other>();
  Marker* fresh = Util::Add<Marker>(&a->transform());
  ASSERT_NE(fresh, nullptr);
  run_frames(1);
  EXPECT_EQ(a->get_components<Marker>(), std::vector<Marker*>{fresh});
  EXPECT_EQ(a->get_component<Other>(), other);
  EXPECT_EQ(Util::Add<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
}

// Catches Get looking on the object itself instead of the descendant, and a missing step crashing.
TEST_F(UtilSceneTest, GetFindsTheComponentOnTheDescendant) {
  Marker* m = c->add_component<Marker>();
  a->add_component<Marker>();
  EXPECT_EQ(Util::Get<Marker>(a, "b/c"), m);
  EXPECT_EQ(Util::Get<Marker>(&a->transform(), "b/c"), m);
  EXPECT_EQ(Util::Get<Marker>(a, "b"), nullptr);
  EXPECT_EQ(Util::Get<Marker>(a, "nope/c"), nullptr);
  EXPECT_EQ(Util::Get<Marker>(static_cast<GameObject*>(nullptr), "b"), nullptr);
}

// Catches Enable ignoring the flag.
TEST_F(UtilSceneTest, EnableSwitchesTheComponent) {
  Marker* m = a->add_component<Marker>();
  Util::Enable(m, false);
  EXPECT_FALSE(m->enabled());
  Util::Enable(m, true);
  EXPECT_TRUE(m->enabled());
  Util::Enable(nullptr, true);
}

// Catches an operation writing the wrong coordinate, or local and world values mixed up under a
// moved, scaled parent.
TEST_F(UtilSceneTest, TransformExtensionChangesOneCoordinateOnly) {
  root->transform().set_position({10, 20, 30});
  root->transform().set_local_scale({2, 2, 2});
  Transform& t = a->transform();
  struct Case {
    void (*set)(Transform&, float);
    glm::vec3 (*get)(const Transform&);
    int axis;
  };
  auto world = [](const Transform& x) { return x.position(); };
  auto local = [](const Transform& x) { return x.local_position(); };
  auto scale = [](const Transform& x) { return x.local_scale(); };
  const Case cases[] = {
      {TransformExtension::SetPosX, world, 0},        {TransformExtension::SetPosY, world, 1},
      {TransformExtension::SetPosZ, world, 2},        {TransformExtension::SetLocalPosX, local, 0},
      {TransformExtension::SetLocalPosY, local, 1},   {TransformExtension::SetLocalPosZ, local, 2},
      {TransformExtension::SetLocalScaleX, scale, 0}, {TransformExtension::SetLocalScaleY, scale, 1},
      {TransformExtension::SetLocalScaleZ, scale, 2},
  };
  for (const Case& k : cases) {
    t.set_local_position({1, 2, 3});
    t.set_local_scale({1, 1, 1});
    glm::vec3 before = k.get(t);
    k.set(t, 7.0f);
    glm::vec3 after = k.get(t);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(after[i], i == k.axis ? 7.0f : before[i], 1e-4f) << "case axis " << k.axis << " coord " << i;
    }
  }
}

// Catches the UI operations writing the anchored position and the size delta the wrong way round.
TEST_F(UtilSceneTest, TransformExtensionSetsRectCoordinates) {
  GameObject* canvas = engine::RectTransform::create_object("canvas");
  GameObject* ui = engine::RectTransform::create_object("ui", &canvas->transform());
  auto* rt = engine::RectTransform::of(*ui);
  rt->set_anchored_position({5, 6});
  rt->set_size_delta({50, 60});
  TransformExtension::SetAnchoredPosX(*rt, 1);
  EXPECT_EQ(rt->anchored_position(), glm::vec2(1, 6));
  TransformExtension::SetAnchoredPosY(*rt, 2);
  EXPECT_EQ(rt->anchored_position(), glm::vec2(1, 2));
  TransformExtension::SetWidth(*rt, 10);
  EXPECT_EQ(rt->size_delta(), glm::vec2(10, 60));
  TransformExtension::SetHeight(*rt, 20);
  EXPECT_EQ(rt->size_delta(), glm::vec2(10, 20));
  EXPECT_EQ(rt->anchored_position(), glm::vec2(1, 2));
}

}  // namespace
}  // namespace sprout
