/*
 * Turns screen pixels into world points by handing the camera a depth along with x and y.
 */
#include "gameplay/touch/screen_to_world.h"

#include "engine/render/camera.h"

namespace sprout {

glm::vec3 pointer_on_plane(const engine::Camera& camera, glm::vec2 screen) {
  // The world origin supplies the depth: a camera 10 units away, looking along z, gives 10.
  float depth = camera.world_to_screen_point({0, 0, 0}).z;
  return pointer_at_depth(camera, screen, depth);
}

glm::vec3 pointer_at_depth(const engine::Camera& camera, glm::vec2 screen, float depth) {
  return camera.screen_to_world_point({screen.x, screen.y, depth});
}

}  // namespace sprout
