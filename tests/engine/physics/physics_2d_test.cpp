#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/physics/polygon_pieces.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

// Writes every event it hears as "<object> <event> <other object>".
class Recorder : public Component, public Physics2DListener {
 public:
  std::vector<std::string>* out = nullptr;
  void on_collision_enter_2d(const Collision2D& c) override { note("CollisionEnter", c.otherCollider.get()); }
  void on_collision_stay_2d(const Collision2D&) override { ++stays; }
  void on_collision_exit_2d(const Collision2D& c) override { note("CollisionExit", c.otherCollider.get()); }
  void on_trigger_enter_2d(Collider2D* other) override { note("TriggerEnter", other); }
  void on_trigger_stay_2d(Collider2D*) override { ++trigger_stays; }
  void on_trigger_exit_2d(Collider2D* other) override { note("TriggerExit", other); }
  void on_joint_break_2d(Joint2D* j) override { out->push_back(game_object().name() + " JointBreak " + (j ? "joint" : "null")); }
  int stays = 0;
  int trigger_stays = 0;

 private:
  void note(const char* what, Collider2D* other) {
    out->push_back(game_object().name() + " " + what + " " + (other ? other->game_object().name() : "null"));
  }
};

class Physics2DTest : public test::EngineTest {
 protected:
  GameObject* box(const std::string& name, glm::vec3 pos, glm::vec2 size = {1, 1}, int layer = 0) {
    GameObject* go = GameObject::create(name);
    go->transform().set_position(pos);
    go->set_layer(layer);
    go->add_component<BoxCollider2D>()->set_size(size);
    return go;
  }
  static std::vector<std::string> names(const std::vector<Collider2D*>& hits) {
    std::vector<std::string> out;
    for (Collider2D* c : hits) out.push_back(c->game_object().name());
    return out;
  }
};

// Guards the documented hit order and filters: nearest z first, the later collider first at
// equal z, layer mask and depth range honoured, each collider once.
TEST_F(Physics2DTest, QueriesFilterAndOrderHits) {
  box("far", {0, 0, 5});
  box("near", {0, 0, -5});
  box("mid_a", {0, 0, 0});
  box("mid_b", {0, 0, 0});
  box("layer3", {0, 0, 1}, {1, 1}, 3);
  box("aside", {3, 0, 0});
  struct Case {
    const char* what;
    std::vector<Collider2D*> hits;
    std::vector<std::string> want;
  };
  QueryFilter2D only3;
  only3.layer_mask = 1 << 3;
  QueryFilter2D shallow;
  shallow.min_depth = -1;
  shallow.max_depth = 1;
  Case cases[] = {
      {"point, all layers", Physics2D::OverlapPointAll({0.1f, 0.1f}), {"near", "mid_b", "mid_a", "layer3", "far"}},
      {"point, layer 3", Physics2D::OverlapPointAll({0.1f, 0.1f}, only3), {"layer3"}},
      {"point, depth -1..1", Physics2D::OverlapPointAll({0.1f, 0.1f}, shallow), {"mid_b", "mid_a", "layer3"}},
      {"point outside", Physics2D::OverlapPointAll({1.6f, 0}), {}},
      {"circle reaching aside", Physics2D::OverlapCircleAll({2.0f, 0}, 0.6f, shallow), {"aside"}},
      {"circle of radius 0 is a point", Physics2D::OverlapCircleAll({3.2f, 0.2f}, 0), {"aside"}},
      {"box across both", Physics2D::OverlapBoxAll({1.5f, 0}, {2.5f, 0.2f}, 0, shallow), {"aside", "mid_b", "mid_a", "layer3"}},
      // Turned 90 degrees, a long thin box no longer reaches sideways.
      {"turned box", Physics2D::OverlapBoxAll({2.0f, 0}, {2.5f, 0.2f}, 90, shallow), {}},
      {"NaN point", Physics2D::OverlapPointAll({std::nanf(""), 0}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.hits), c.want) << c.what;
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->game_object().name(), "near");
}

// Guards the sync before queries: a collider moved, scaled or turned this frame is found where
// it is now, and a disabled one is not found at all.
TEST_F(Physics2DTest, QueriesSeeTransformsChangedThisFrame) {
  GameObject* a = box("a", {0, 0, 0});
  run_frames(2);
  a->transform().set_position({10, 0, 0});
  EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
  EXPECT_EQ(names(Physics2D::OverlapPointAll({10.2f, 0})), std::vector<std::string>{"a"});
  a->transform().set_local_scale({4, 1, 1});
  EXPECT_EQ(names(Physics2D::OverlapPointAll({11.8f, 0})), std::vector<std::string>{"a"});
  a->transform().set_local_euler_angles({0, 0, 90});
  EXPECT_TRUE(Physics2D::OverlapPointAll({11.8f, 0}).empty());
  EXPECT_EQ(names(Physics2D::OverlapPointAll({10, 1.8f})), std::vector<std::string>{"a"});
  a->get_component<BoxCollider2D>()->set_enabled(false);
  EXPECT_TRUE(Physics2D::OverlapPointAll({10, 0}).empty());
  a->get_component<BoxCollider2D>()->set_enabled(true);
  a->set_active(false);
  EXPECT_TRUE(Physics2D::OverlapPointAll({10, 0}).empty());
}

// Guards the sizes Box2D cannot take: each is a logged error and a collider without a shape,
// never an abort inside Box2D or a stand-in box where the content asked for something else.
TEST_F(Physics2DTest, UnusableShapesAreRefusedAndLogged) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<glm::vec2> points;
  };
  Case polygons[] = {
      {"two points", {{0, 0}, {1, 0}}},
      {"repeated points", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}},
      {"no area", {{0, 0}, {1, 0}, {2, 0}}},
      {"crossing edges", {{0, 0}, {2, 1}, {2, 0}, {0, 2}}},
      {"not finite", {{0, 0}, {nan, 0}, {1, 1}}},
      {"too many points", std::vector<glm::vec2>(kMaxPolygonPoints + 1, glm::vec2(0))},
  };
  for (const Case& c : polygons) {
    log_->clear();
    GameObject* go = GameObject::create(c.what);
    go->add_component<PolygonCollider2D>()->set_points(c.points);
    EXPECT_FALSE(go->get_component<PolygonCollider2D>()->has_shape()) << c.what;
    EXPECT_TRUE(log_->contains("PolygonCollider2D: '" + std::string(c.what) + "' has an outline")) << c.what;
  }
  glm::vec2 sizes[] = {{0, 1}, {-1, 1}, {nan, 1}, {inf, 1}};
  for (glm::vec2 s : sizes) {
    GameObject* go = GameObject::create("bad box");
    go->add_component<BoxCollider2D>()->set_size(s);
    EXPECT_FALSE(go->get_component<BoxCollider2D>()->has_shape()) << s.x;
  }
  for (float r : {0.0f, -1.0f, nan}) {
    GameObject* go = GameObject::create("bad circle");
    go->add_component<CircleCollider2D>()->set_radius(r);
    EXPECT_FALSE(go->get_component<CircleCollider2D>()->has_shape()) << r;
  }
  // Transforms a script set to NaN never reach Box2D (which would abort on them): the frames go
  // on and nothing is found at NaN.
  GameObject* lost = box("lost", {20, 20, 0});
  lost->add_component<Rigidbody2D>()->set_gravityScale(0);
  GameObject* lost_static = box("lost static", {30, 30, 0});
  run_frames(2);
  lost->transform().set_position({nan, 0, 0});
  lost_static->transform().set_local_euler_angles({0, 0, nan});
  run_frames(3);
  EXPECT_TRUE(Physics2D::OverlapPointAll({nan, nan}).empty());
  // Shrunk below what Box2D keeps apart: refused, then whole again when it grows back.
  GameObject* tiny = box("tiny", {0, 0, 0});
  tiny->transform().set_local_scale({1e-5f, 1e-5f, 1});
  run_frames(3);
  EXPECT_FALSE(tiny->get_component<BoxCollider2D>()->has_shape());
  tiny->transform().set_local_scale({1, 1, 1});
  EXPECT_EQ(names(Physics2D::OverlapPointAll({0.4f, 0.4f})), std::vector<std::string>{"tiny"});
  run_frames(3);
}

// Guards the cutting of outlines: a concave L is hit in both arms but not in its notch, and a
// clockwise outline counts as much as a counter-clockwise one.
TEST_F(Physics2DTest, ConcaveOutlinesKeepTheirNotch) {
  std::vector<glm::vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  GameObject* ccw = GameObject::create("ccw");
  ccw->add_component<PolygonCollider2D>()->set_points(l);
  GameObject* cw = GameObject::create("cw");
  cw->transform().set_position({10, 0, 0});
  cw->add_component<PolygonCollider2D>()->set_points({l.rbegin(), l.rend()});
  for (glm::vec2 origin : {glm::vec2(0, 0), glm::vec2(10, 0)}) {
    EXPECT_EQ(Physics2D::OverlapPointAll(origin + glm::vec2(1.5f, 0.5f)).size(), 1u);
    EXPECT_EQ(Physics2D::OverlapPointAll(origin + glm::vec2(0.5f, 1.5f)).size(), 1u);
    EXPECT_TRUE(Physics2D::OverlapPointAll(origin + glm::vec2(1.5f, 1.5f)).empty());
  }
}

// Guards the step's events: a body falling through a trigger onto the ground gets exactly one
// trigger enter and exit, then one collision enter and stays (never an exit while it rests),
// on both sides; it comes to rest on the ground and its z is kept.
TEST_F(Physics2DTest, FallingBodyThroughTriggerOntoGround) {
  std::vector<std::string> events;
  GameObject* ground = box("ground", {0, -1, 0}, {10, 1});
  GameObject* trigger = box("trigger", {0, 2, 0}, {4, 0.5f});
  trigger->get_component<BoxCollider2D>()->set_isTrigger(true);
  GameObject* ball = GameObject::create("ball");
  ball->transform().set_position({0, 5, 3});
  ball->add_component<CircleCollider2D>()->set_radius(0.25f);
  ball->add_component<Rigidbody2D>();
  for (GameObject* go : {ground, trigger, ball}) go->add_component<Recorder>()->out = &events;
  run_frames(300);
  std::vector<std::string> want = {"trigger TriggerEnter ball", "ball TriggerEnter trigger",
                                   "trigger TriggerExit ball",  "ball TriggerExit trigger",
                                   "ground CollisionEnter ball", "ball CollisionEnter ground"};
  EXPECT_EQ(events, want);
  glm::vec3 p = ball->transform().position();
  EXPECT_NEAR(p.y, -0.25f, 0.05f);
  EXPECT_EQ(p.z, 3);
  EXPECT_GT(ball->get_component<Recorder>()->stays, 100);
  EXPECT_EQ(ball->get_component<Recorder>()->stays, ground->get_component<Recorder>()->stays);
  EXPECT_GT(ball->get_component<Recorder>()->trigger_stays, 0);
}

// Guards the collected dispatch: a handler that disables the other collider and destroys
// objects does not crash the step, and the contact it ended exits in the next step.
TEST_F(Physics2DTest, HandlersMayChangeTheWorld) {
  struct Breaker : Component, Physics2DListener {
    void on_collision_enter_2d(const Collision2D& c) override {
      if (Collider2D* other = c.otherCollider.get()) other->set_enabled(false);
      ++enters;
    }
    void on_collision_exit_2d(const Collision2D&) override { ++exits; }
    int enters = 0, exits = 0;
  };
  box("ground", {0, -1, 0}, {10, 1});
  GameObject* ball = box("ball", {0, 0.2f, 0}, {0.5f, 0.5f});
  ball->add_component<Rigidbody2D>();
  Breaker* b = ball->add_component<Breaker>();
  run_frames(120);
  EXPECT_EQ(b->enters, 1);
  EXPECT_EQ(b->exits, 1);
  EXPECT_LT(ball->transform().position().y, -5);  // the ground is gone
}

// Guards scripts moving bodies: a dynamic body put somewhere by its transform continues from
// there, and a kinematic body follows its transform.
TEST_F(Physics2DTest, TransformsMovedByScriptsMoveBodies) {
  GameObject* go = box("body", {0, 0, 0});
  auto* rb = go->add_component<Rigidbody2D>();
  rb->set_gravityScale(0);
  rb->set_velocity({1, 0});
  run_frames(60);
  float x = go->transform().position().x;
  EXPECT_NEAR(x, 1.0f, 0.1f);
  go->transform().set_position({-20, 4, 0});
  run_frames(6);
  EXPECT_NEAR(go->transform().position().x, -19.9f, 0.05f);
  EXPECT_NEAR(go->transform().position().y, 4, 1e-4);
  rb->set_bodyType(RigidbodyType2D::Kinematic);
  go->transform().set_position({7, 7, 0});
  run_frames(2);
  EXPECT_EQ(names(Physics2D::OverlapPointAll({7, 7})), std::vector<std::string>{"body"});
}

// Guards joint breaks: a hinge that cannot hold its load breaks once, the object hears it with
// the joint, and the joint component is gone afterwards; a strong one holds.
TEST_F(Physics2DTest, JointBreaksPastItsLimit) {
  struct Case {
    float break_force;
    bool breaks;
  };
  for (Case c : {Case{0.5f, true}, Case{std::numeric_limits<float>::infinity(), false}}) {
    std::vector<std::string> events;
    GameObject* go = box("weight", {0, 0, 0});
    go->add_component<Rigidbody2D>();
    auto* j = go->add_component<HingeJoint2D>();
    j->set_breakForce(c.break_force);
    go->add_component<Recorder>()->out = &events;
    Ref<HingeJoint2D> ref(j);
    run_frames(60);
    EXPECT_EQ(events, c.breaks ? std::vector<std::string>{"weight JointBreak joint"} : std::vector<std::string>{});
    EXPECT_EQ(ref.get() == nullptr, c.breaks);
    EXPECT_EQ(go->transform().position().y < -1, c.breaks);
    go->destroy();
    run_frames(1);
  }
}

}  // namespace
}  // namespace sprout::engine
