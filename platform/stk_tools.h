// Whether a 3D point lies inside a triangle (edges included), for hit tests on meshes.
#pragma once

#include <glm/vec3.hpp>

namespace sprout::platform {

class STKTools {
 public:
  // The normal is (t1 - t0) x (t2 - t0).
  static bool IsPointInsideTriangle(glm::vec3 p, glm::vec3 t0, glm::vec3 t1, glm::vec3 t2);
  // Inside means on the side of every edge that `normal` points to. A degenerate triangle
  // contains no point.
  static bool IsPointInsideTriangle(glm::vec3 p, glm::vec3 t0, glm::vec3 t1, glm::vec3 t2, glm::vec3 normal);
};

}  // namespace sprout::platform
