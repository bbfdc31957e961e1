/*
 * Ties a component's settings to a Box2D body that exists only while the component is enabled.
 * Setters store the value and pass it on when there is a body; on_enable builds the body from the
 * stored values. Around each step, sync_from_transform carries script moves into the body and
 * write_to_transform carries a dynamic body's result back, with the written pose telling the two
 * apart.
 */
#include "engine/physics/rigidbody_2d.h"

#include <cmath>
#include <vector>

#include <box2d/box2d.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/physics/pose_2d.h"

namespace sprout::engine {

namespace {

b2BodyType to_b2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    // Any value other than the two above becomes a dynamic body.
    default: return b2_dynamicBody;
  }
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void Rigidbody2D::set_bodyType(RigidbodyType2D type) {
  type_ = type;
  if (body_) body_->SetType(to_b2(type));
}

void Rigidbody2D::set_gravityScale(float scale) {
  gravity_scale_ = finite_or(scale, 1);
  if (body_) body_->SetGravityScale(gravity_scale_);
}

// The body's value counts while there is one, since the solver changes it; the stored value is for
// the time without.
glm::vec2 Rigidbody2D::velocity() const {
  if (!body_) return velocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::set_velocity(glm::vec2 v) {
  velocity_ = {finite_or(v.x, 0), finite_or(v.y, 0)};
  if (body_) body_->SetLinearVelocity({velocity_.x, velocity_.y});
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? glm::degrees(body_->GetAngularVelocity()) : angular_velocity_;
}

void Rigidbody2D::set_angularVelocity(float degrees) {
  angular_velocity_ = finite_or(degrees, 0);
  if (body_) body_->SetAngularVelocity(glm::radians(angular_velocity_));
}

void Rigidbody2D::set_freezeRotation(bool on) {
  freeze_rotation_ = on;
  if (body_) body_->SetFixedRotation(on);
}

float Rigidbody2D::mass() const { return body_ ? body_->GetMass() : 0.0f; }

void Rigidbody2D::AddForce(glm::vec2 force) {
  // The last argument wakes a sleeping body, which would otherwise ignore the force.
  if (body_ && std::isfinite(force.x) && std::isfinite(force.y)) body_->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::on_enable() {
  Physics2DWorld& world = Physics2DWorld::current();
  Pose2D pose = pose_of(transform());
  if (!pose.finite()) pose = {};
  b2BodyDef def;
  def.type = to_b2(type_);
  def.position.Set(pose.position.x, pose.position.y);
  def.angle = pose.angle;
  def.gravityScale = gravity_scale_;
  def.fixedRotation = freeze_rotation_;
  def.linearVelocity.Set(velocity_.x, velocity_.y);
  def.angularVelocity = glm::radians(angular_velocity_);
  body_ = world.box2d().CreateBody(&def);
  // Recorded as already written, so the first sync does not take the starting pose for a move.
  written_position_ = pose.position;
  written_angle_ = pose.angle;
  world.add(this);
  reattach_colliders();
}

void Rigidbody2D::on_disable() {
  Physics2DWorld& world = Physics2DWorld::current();
  // Must run while the body lives, as it is the source of the current speeds; the next on_enable
  // starts from them.
  velocity_ = velocity();
  angular_velocity_ = angularVelocity();
  std::vector<Collider2D*> mine;
  for (Collider2D* c : world.colliders()) {
    if (c->attachedRigidbody() == this) mine.push_back(c);
  }
  // Destroying the body frees its fixtures, so the colliders let go first. They are rebuilt once
  // body_ is null and this component has left the world's list.
  for (Collider2D* c : mine) c->detach();
  world.box2d().DestroyBody(body_);
  body_ = nullptr;
  world.remove(this);
  for (Collider2D* c : mine) c->rebuild();
}

void Rigidbody2D::reattach_colliders() {
  std::vector<Collider2D*> below;
  for (Collider2D* c : Physics2DWorld::current().colliders()) {
    if (&c->game_object() == &game_object() || c->transform().is_child_of(&transform())) below.push_back(c);
  }
  for (Collider2D* c : below) c->rebuild();
}

void Rigidbody2D::sync_from_transform() {
  if (!body_) return;
  Pose2D pose = pose_of(transform());
  // A dynamic body is compared with the pose last written, not its own: under a scaled parent the
  // transform may read back slightly differently, and that must not count as a move by a script.
  Pose2D reference = type_ == RigidbodyType2D::Dynamic
                         ? Pose2D{written_position_, written_angle_}
                         : Pose2D{{body_->GetPosition().x, body_->GetPosition().y}, body_->GetAngle()};
  if (!pose.finite() || pose.near(reference)) return;
  body_->SetTransform({pose.position.x, pose.position.y}, pose.angle);
  body_->SetAwake(true);
  written_position_ = pose.position;
  written_angle_ = pose.angle;
}

void Rigidbody2D::write_to_transform() {
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  b2Vec2 p = body_->GetPosition();
  float angle = body_->GetAngle();
  Transform& t = transform();
  glm::vec3 now = t.position();
  // The 2D world knows no depth, so z is kept; the rotation is replaced by a turn about z alone.
  t.set_position({p.x, p.y, now.z});
  t.set_rotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
  // What the transform reads back (a parent's scale or rotation may round it).
  Pose2D read = pose_of(t);
  written_position_ = read.position;
  written_angle_ = read.angle;
}

}  // namespace sprout::engine
