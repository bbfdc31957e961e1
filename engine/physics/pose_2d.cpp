/*
 * Reads a transform's world position and turn about z, and compares such poses within a small
 * tolerance.
 */
#include "engine/physics/pose_2d.h"

#include <cmath>

#include "engine/core/transform.h"

namespace sprout::engine {

bool Pose2D::near(const Pose2D& o) const {
  constexpr float kEps = 1e-6f;
  return std::abs(position.x - o.position.x) <= kEps && std::abs(position.y - o.position.y) <= kEps &&
         std::abs(angle - o.angle) <= kEps;
}

bool Pose2D::finite() const { return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle); }

Pose2D pose_of(const Transform& t) {
  const glm::mat4& m = t.local_to_world();
  glm::vec3 p = m[3];
  glm::vec3 right = t.right();
  // A right axis of (0, 1, 0) gives atan2(1, 0), about 1.571.
  return {{p.x, p.y}, std::atan2(right.y, right.x)};
}

}  // namespace sprout::engine
