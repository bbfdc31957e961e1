// 2D joints between a Rigidbody2D on the joint's object and a connected one (or a fixed point
// of the world when none). A joint whose reaction force passes `breakForce` or whose reaction
// torque passes `breakTorque` in a step breaks: it leaves the world, the objects hear
// on_joint_break_2d after the step, and the component is destroyed.
#pragma once

#include <limits>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

class b2Body;
class b2Joint;

namespace sprout::engine {

class Rigidbody2D;

class Joint2D : public Component {
 public:
  const char* type_name() const override { return "Joint2D"; }

  Rigidbody2D* connectedBody() const { return connected_.get(); }
  void set_connectedBody(Rigidbody2D* body);
  float breakForce() const { return break_force_; }
  void set_breakForce(float force) { break_force_ = force; }
  float breakTorque() const { return break_torque_; }
  void set_breakTorque(float torque) { break_torque_ = torque; }
  bool broken() const { return broken_; }

  b2Joint* joint() const { return joint_; }
  // Box2D freed the joint with one of its bodies.
  void forget_joint() { joint_ = nullptr; }
  // Checks the reaction of the last step (inv_dt: 1 / its length); true when it broke now.
  bool check_break(float inv_dt);
  // Makes the joint when both bodies are there and it has none.
  void connect();
  void disconnect();

 protected:
  void on_enable() override;
  void on_disable() override;
  virtual b2Joint* make_joint(b2Body* a, b2Body* b) = 0;

 private:
  Ref<Rigidbody2D> connected_;
  float break_force_ = std::numeric_limits<float>::infinity();
  float break_torque_ = std::numeric_limits<float>::infinity();
  b2Joint* joint_ = nullptr;
  bool broken_ = false;
};

// Pins the two bodies together at `anchor` (a point in the joint object's local space); they
// may turn about it.
class HingeJoint2D final : public Joint2D {
 public:
  const char* type_name() const override { return "HingeJoint2D"; }
  glm::vec2 anchor() const { return anchor_; }
  void set_anchor(glm::vec2 anchor) { anchor_ = anchor; }

 protected:
  b2Joint* make_joint(b2Body* a, b2Body* b) override;

 private:
  glm::vec2 anchor_{0.0f};
};

}  // namespace sprout::engine
