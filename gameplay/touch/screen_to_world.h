// Screen pixels to world points for the touch components.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sprout::engine {
class Camera;
}

namespace sprout {

// The world point under a screen point at the depth of the world's z = 0 plane (where the
// sprites of a 2D scene lie); its z is that of the plane.
glm::vec3 pointer_on_plane(const engine::Camera& camera, glm::vec2 screen);
// The world point under a screen point at `depth` in front of the camera.
glm::vec3 pointer_at_depth(const engine::Camera& camera, glm::vec2 screen, float depth);

}  // namespace sprout
