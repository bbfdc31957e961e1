// Conversions between screen pixels (origin bottom-left) and the space of a UI rectangle. A
// null camera means overlay space, where world units are screen pixels.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sprout::engine {

class CanvasCamera;
class RectTransform;

class RectTransformUtility {
 public:
  // Where the ray through `screen` meets the plane of `rect`; false when it runs parallel.
  static bool screen_point_to_world_point_in_rectangle(const RectTransform& rect, glm::vec2 screen,
                                                       const CanvasCamera* camera, glm::vec3* world);
  // The same point in the rectangle's local space (the space of rect()).
  static bool screen_point_to_local_point_in_rectangle(const RectTransform& rect, glm::vec2 screen,
                                                       const CanvasCamera* camera, glm::vec2* local);
  static bool rectangle_contains_screen_point(const RectTransform& rect, glm::vec2 screen,
                                              const CanvasCamera* camera);
  static glm::vec2 world_to_screen_point(const CanvasCamera* camera, glm::vec3 world);
};

}  // namespace sprout::engine
