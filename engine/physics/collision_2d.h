// What the 2D physics step reports to scene objects: contact records and the listener interface
// that components implement to hear about contacts, trigger overlaps and joint breaks.
//
// Box2D forbids changes to its world inside its callbacks, so nothing here runs inside the
// step: the world collects what happened and dispatches it after the step, to every component
// of the objects involved (the collider's object, and the object of the rigidbody it is
// attached to when that is another one) that derives from Physics2DListener.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.h"

namespace sprout::engine {

class Collider2D;
class Rigidbody2D;
class Joint2D;
class GameObject;

struct ContactPoint2D {
  glm::vec2 point{0.0f};
  glm::vec2 normal{0.0f};  // from the record's collider towards the other one
  float separation = 0;
};

// One side's view of a contact: `collider` is the receiver's own, `otherCollider` the one it
// touches. Either may read null when its component was destroyed before the dispatch.
struct Collision2D {
  Ref<Collider2D> collider;
  Ref<Collider2D> otherCollider;
  Ref<Rigidbody2D> rigidbody;
  Ref<Rigidbody2D> otherRigidbody;
  glm::vec2 relativeVelocity{0.0f};  // the other body's velocity minus this one's
  std::vector<ContactPoint2D> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  GameObject* gameObject() const;  // the other collider's object
};

// Components that want physics events derive from this; every default does nothing.
class Physics2DListener {
 public:
  virtual ~Physics2DListener() = default;
  virtual void on_collision_enter_2d(const Collision2D&) {}
  virtual void on_collision_stay_2d(const Collision2D&) {}
  virtual void on_collision_exit_2d(const Collision2D&) {}
  virtual void on_trigger_enter_2d(Collider2D*) {}
  virtual void on_trigger_stay_2d(Collider2D*) {}
  virtual void on_trigger_exit_2d(Collider2D*) {}
  virtual void on_joint_break_2d(Joint2D*) {}
};

}  // namespace sprout::engine
