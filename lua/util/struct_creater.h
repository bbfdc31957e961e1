// StructCreater: makes plane values for scripts, which cannot call value constructors with
// overloads of their own.
#pragma once

#include <glm/vec3.hpp>

#include "lua/util/plane.h"

namespace sprout {

class StructCreater {
 public:
  // Through three points; the normal follows their winding (cross(b - a, c - a)). Points on
  // one line give a zero normal.
  static sprout::Plane Plane(glm::vec3 a, glm::vec3 b, glm::vec3 c);
  // Through `point`, facing along `normal` (normalised here).
  static sprout::Plane Plane(glm::vec3 normal, glm::vec3 point);
  // Facing along `normal` (normalised here) at `distance` from the origin.
  static sprout::Plane Plane(glm::vec3 normal, float distance);
};

}  // namespace sprout
