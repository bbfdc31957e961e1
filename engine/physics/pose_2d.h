// A transform's pose in the 2D world: its x and y and its turn about z.
#pragma once

#include <glm/vec2.hpp>

namespace sprout::engine {

class Transform;

struct Pose2D {
  glm::vec2 position{0.0f};
  float angle = 0;  // radians
  bool near(const Pose2D& o) const;
  // Box2D asserts on positions and angles that are not finite; such a pose is never handed on.
  bool finite() const;
};

Pose2D pose_of(const Transform& t);

}  // namespace sprout::engine
