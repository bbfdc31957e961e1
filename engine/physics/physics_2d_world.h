// The 2D physics world of one engine, on Box2D. It steps once per fixed step (the engine's
// PhysicsStep hook; the step length is Time::fixed_delta_time, a setting of the engine), in
// this order: bodies and static colliders follow transforms that scripts moved, Box2D steps,
// dynamic bodies write their poses back, joints over their break limits break, and then the
// contacts, trigger overlaps and joint breaks of the step are dispatched to the objects
// (collision_2d.h). Box2D's callbacks only record; nothing the objects do can reach the world
// while it is locked.
//
// A contact between two colliders is one pair however many pieces their shapes have: it
// enters in the step it starts touching, stays in every later step it still touches, and exits
// in the step it stops (or one of the colliders goes away). A shape rebuilt between steps that
// still touches after the next step stays and does not exit. Pairs are dispatched in the order
// of their colliders' creation, so runs repeat exactly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.h"

class b2World;
class b2Body;
class b2Fixture;

namespace sprout::engine {

class Engine;
class Collider2D;
class Rigidbody2D;
class Joint2D;

struct Physics2DSettings {
  glm::vec2 gravity{0.0f, -9.81f};
  int velocity_iterations = 8;
  int position_iterations = 3;
};

class Physics2DWorld {
 public:
  // The world of `engine`, made on first use.
  static Physics2DWorld& of(Engine& engine);
  static Physics2DWorld& current();

  explicit Physics2DWorld(Engine& engine);
  ~Physics2DWorld();
  Physics2DWorld(const Physics2DWorld&) = delete;
  Physics2DWorld& operator=(const Physics2DWorld&) = delete;

  b2World& box2d() { return *world_; }
  Physics2DSettings& settings() { return settings_; }
  void set_gravity(glm::vec2 g);

  // One step of `seconds`; the hook calls it with the fixed delta.
  void step(float seconds);
  // Brings every body and shape in line with its transform (before steps and queries).
  void sync_transforms();

  // Membership, kept by the components.
  void add(Collider2D* c);
  void remove(Collider2D* c);
  void add(Rigidbody2D* r);
  void remove(Rigidbody2D* r);
  void add(Joint2D* j);
  void remove(Joint2D* j);
  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  uint64_t next_order() { return ++order_; }
  // A static body at the origin, for joints pinned to the world.
  b2Body* ground();

  // For the contact listener.
  void contact_changed(b2Fixture* a, b2Fixture* b, int delta);

 private:
  struct Pair {
    Ref<Collider2D> a, b;  // a made first
    int touching = 0;      // fixture contacts touching now
    bool was_touching = false;
    bool trigger = false;
  };
  class Listener;
  void dispatch();

  Engine* engine_;
  Physics2DSettings settings_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::vector<Collider2D*> colliders_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Joint2D*> joints_;
  std::vector<Ref<Joint2D>> broken_;
  std::map<std::pair<uint64_t, uint64_t>, Pair> pairs_;
  uint64_t order_ = 0;
  b2Body* ground_ = nullptr;
};

}  // namespace sprout::engine
