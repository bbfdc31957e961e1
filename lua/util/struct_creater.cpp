// StructCreater: plane values from points, normals and distances.
#include "lua/util/struct_creater.h"

#include <glm/geometric.hpp>

namespace sprout {
namespace {

// A zero vector for lengths too small to give a direction, as the engine's scripts expect of a
// normalise rather than NaNs.
glm::vec3 normalized(glm::vec3 v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

}  // namespace

sprout::Plane StructCreater::Plane(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 n = normalized(glm::cross(b - a, c - a));
  return {n, -glm::dot(n, a)};
}

sprout::Plane StructCreater::Plane(glm::vec3 normal, glm::vec3 point) {
  glm::vec3 n = normalized(normal);
  return {n, -glm::dot(n, point)};
}

sprout::Plane StructCreater::Plane(glm::vec3 normal, float distance) { return {normalized(normal), distance}; }

}  // namespace sprout
