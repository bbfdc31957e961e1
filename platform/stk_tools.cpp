/*
 * Tests a point by its three edges: the cross product taken at each edge must not point against
 * the normal.
 */
#include "platform/stk_tools.h"

#include <glm/geometric.hpp>

namespace sprout::platform {

bool STKTools::IsPointInsideTriangle(glm::vec3 p, glm::vec3 t0, glm::vec3 t1, glm::vec3 t2) {
  return IsPointInsideTriangle(p, t0, t1, t2, glm::cross(t1 - t0, t2 - t0));
}

bool STKTools::IsPointInsideTriangle(glm::vec3 p, glm::vec3 t0, glm::vec3 t1, glm::vec3 t2, glm::vec3 n) {
  if (glm::cross(t1 - t0, t2 - t0) == glm::vec3(0)) return false;
  glm::vec3 a = t0 - p, b = t1 - p, c = t2 - p;
  // Strictly less than 0, so a point on an edge, which gives 0, still counts.
  if (glm::dot(glm::cross(a, b), n) < 0) return false;
  if (glm::dot(glm::cross(b, c), n) < 0) return false;
  if (glm::dot(glm::cross(c, a), n) < 0) return false;
  return true;
}

}  // namespace sprout::platform
