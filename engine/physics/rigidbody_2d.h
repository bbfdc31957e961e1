// A body in the 2D world that moves the colliders on its object and below it as one. Dynamic
// bodies fall and are pushed, and write their position (x, y; z is kept) and rotation about z
// back to the transform after each step; kinematic bodies move only by their velocity or by a
// script moving the transform; static bodies do not move. A transform moved by a script between
// steps moves the body there (the velocity is kept).
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/component.h"

class b2Body;

namespace sprout::engine {

// Numbered as content stores them.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D final : public Component {
 public:
  const char* type_name() const override { return "Rigidbody2D"; }

  RigidbodyType2D bodyType() const { return type_; }
  void set_bodyType(RigidbodyType2D type);
  float gravityScale() const { return gravity_scale_; }
  void set_gravityScale(float scale);
  glm::vec2 velocity() const;
  void set_velocity(glm::vec2 v);
  float angularVelocity() const;  // degrees per second
  void set_angularVelocity(float degrees);
  bool freezeRotation() const { return freeze_rotation_; }
  void set_freezeRotation(bool on);
  float mass() const;  // from the colliders' densities; 0 without a dynamic shape
  void AddForce(glm::vec2 force);

  b2Body* body() const { return body_; }
  // Moves the body to the transform when a script moved it; called before each step and query.
  void sync_from_transform();
  // Writes a dynamic body's pose to the transform; called after each step.
  void write_to_transform();

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  void reattach_colliders();

  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float gravity_scale_ = 1;
  bool freeze_rotation_ = false;
  glm::vec2 velocity_{0.0f};  // kept while there is no body
  float angular_velocity_ = 0;
  b2Body* body_ = nullptr;
  glm::vec2 written_position_{0.0f};
  float written_angle_ = 0;
};

}  // namespace sprout::engine
