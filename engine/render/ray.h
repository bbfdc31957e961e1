// A ray in world space, as cameras cast them from screen points for 3D hit tests.
#pragma once

#include <glm/vec3.hpp>

namespace sprout::engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

  glm::vec3 get_point(float distance) const { return origin + direction * distance; }
};

}  // namespace sprout::engine
