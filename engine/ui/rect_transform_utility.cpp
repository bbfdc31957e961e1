// Screen point to rectangle plane conversions.
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/canvas_camera.h"
#include "engine/ui/rect_transform.h"

namespace sprout::engine {

// Projects screen points onto the plane of a UI rectangle and tests them against its bounds. The
// three screen-to-rectangle methods form a chain: the hit test calls the local conversion, which
// calls the world one, and a failure at the bottom makes each of them return false.
bool RectTransformUtility::screen_point_to_world_point_in_rectangle(const RectTransform& rect, glm::vec2 screen,
                                                                    const CanvasCamera* camera, glm::vec3* world) {
  glm::vec3 origin(screen, 0.0f);
  glm::vec3 dir(0.0f, 0.0f, 1.0f);
  if (camera) {
    // Two depths on the same pixel give the ray; dir is not normalised, so t below counts in
    // lengths of dir.
    origin = camera->screen_to_world_point(glm::vec3(screen, 0.0f));
    dir = camera->screen_to_world_point(glm::vec3(screen, 1.0f)) - origin;
  }
  glm::vec3 normal = rect.rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  float denom = glm::dot(dir, normal);
  // A ray nearly parallel to the plane would make the division below blow up.
  if (std::fabs(denom) < 1e-9f) return false;
  float t = glm::dot(rect.position() - origin, normal) / denom;
  if (world) *world = origin + dir * t;
  return true;
}

bool RectTransformUtility::screen_point_to_local_point_in_rectangle(const RectTransform& rect, glm::vec2 screen,
                                                                    const CanvasCamera* camera, glm::vec2* local) {
  glm::vec3 w;
  if (!screen_point_to_world_point_in_rectangle(rect, screen, camera, &w)) return false;
  if (local) *local = glm::vec2(rect.inverse_transform_point(w));
  return true;
}

bool RectTransformUtility::rectangle_contains_screen_point(const RectTransform& rect, glm::vec2 screen,
                                                           const CanvasCamera* camera) {
  glm::vec2 p;
  if (!screen_point_to_local_point_in_rectangle(rect, screen, camera, &p)) return false;
  Rect r = rect.rect();
  // Edges count as inside, so a point shared by two touching rectangles is contained in both.
  return p.x >= r.x && p.x <= r.x_max() && p.y >= r.y && p.y <= r.y_max();
}

glm::vec2 RectTransformUtility::world_to_screen_point(const CanvasCamera* camera, glm::vec3 world) {
  return camera ? glm::vec2(camera->world_to_screen_point(world)) : glm::vec2(world);
}

}  // namespace sprout::engine
