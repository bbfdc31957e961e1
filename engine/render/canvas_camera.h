// What a canvas needs of a camera: the mapping between screen pixels and world points.
// Camera components implement this; a canvas in camera or world mode holds one as its world
// camera (through a component handle, so a destroyed camera reads as none).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sprout::engine {

class CanvasCamera {
 public:
  virtual ~CanvasCamera() = default;
  // The world point under screen pixel (x, y) (origin bottom-left) at distance z in front of
  // the camera.
  virtual glm::vec3 screen_to_world_point(glm::vec3 screen) const = 0;
  // The screen pixel of a world point; z is its distance in front of the camera.
  virtual glm::vec3 world_to_screen_point(glm::vec3 world) const = 0;
  // The camera's world rotation; a camera canvas faces the camera.
  virtual glm::quat camera_rotation() const = 0;
};

}  // namespace sprout::engine
