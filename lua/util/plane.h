// A plane as scripts get it by value: a unit normal and the distance of the plane from the
// origin along it, so that a point p is on the plane when dot(normal, p) + distance == 0.
#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "lua/binding/class_info.h"

namespace sprout {

struct Plane {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(glm::vec3 point) const { return glm::dot(normal, point) + distance; }
  bool GetSide(glm::vec3 point) const { return GetDistanceToPoint(point) > 0.0f; }
};

}  // namespace sprout

// Copied into and out of Lua like the engine's vectors.
namespace sprout::lua {
template <>
struct IsValueType<sprout::Plane> : std::true_type {};
}  // namespace sprout::lua
