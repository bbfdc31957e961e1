/*
 * Creates and destroys the Box2D joint behind a joint component as it is enabled, reconnected or
 * broken. connect() does nothing until the bodies it needs exist, so it can be called again later.
 */
#include "engine/physics/joint_2d.h"

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/physics/rigidbody_2d.h"

namespace sprout::engine {

void Joint2D::set_connectedBody(Rigidbody2D* body) {
  disconnect();
  connected_ = body;
  if (is_active_and_enabled()) connect();
}

void Joint2D::on_enable() {
  Physics2DWorld::current().add(this);
  connect();
}

void Joint2D::on_disable() {
  disconnect();
  Physics2DWorld::current().remove(this);
}

void Joint2D::connect() {
  // A broken joint stays broken: neither enabling nor a new connected body makes it again.
  if (joint_ || broken_) return;
  Rigidbody2D* own = game_object().get_component<Rigidbody2D>();
  if (!own || !own->body()) return;
  b2Body* other = nullptr;
  if (connected_) {
    other = connected_->body();
    if (!other) return;
  } else {
    // Without a connected body, the world's ground body is the fixed end.
    other = Physics2DWorld::current().ground();
  }
  if (other == own->body()) return;
  joint_ = make_joint(own->body(), other);
  if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void Joint2D::disconnect() {
  if (!joint_) return;
  joint_->GetBodyA()->GetWorld()->DestroyJoint(joint_);
  joint_ = nullptr;
}

bool Joint2D::check_break(float inv_dt) {
  if (!joint_ || broken_) return false;
  float force = joint_->GetReactionForce(inv_dt).Length();
  float torque = std::abs(joint_->GetReactionTorque(inv_dt));
  // With the default infinite limits neither comparison can be true.
  if (!(force > break_force_) && !(torque > break_torque_)) return false;
  broken_ = true;
  disconnect();
  return true;
}

b2Joint* HingeJoint2D::make_joint(b2Body* a, b2Body* b) {
  // The anchor is converted to world space once, here, so a later set_anchor() takes effect at the
  // next connect().
  glm::vec3 w = transform().transform_point({anchor_.x, anchor_.y, 0});
  if (!std::isfinite(w.x) || !std::isfinite(w.y)) return nullptr;
  b2RevoluteJointDef def;
  def.Initialize(a, b, {w.x, w.y});
  return a->GetWorld()->CreateJoint(&def);
}

}  // namespace sprout::engine
