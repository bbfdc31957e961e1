// Queries of the 2D world for scripts and components. Each takes a layer mask (bit n for
// objects on layer n) and a depth range on the colliders' world z, and brings shapes in line
// with their transforms first, so a sprite moved in this frame is found where it is drawn.
//
// Hit order: nearest z first (the lowest z: cameras look along +z), and among colliders at the
// same z the one enabled last first (the one made on top). Each collider appears once.
#pragma once

#include <limits>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.h"

namespace sprout::engine {

class Collider2D;

struct RaycastHit2D {
  Ref<Collider2D> collider;
  glm::vec2 point{0.0f};
  glm::vec2 normal{0.0f};
  float distance = 0;
  float fraction = 0;  // of the ray's length
};

struct QueryFilter2D {
  int layer_mask = -1;  // all layers
  float min_depth = -std::numeric_limits<float>::infinity();
  float max_depth = std::numeric_limits<float>::infinity();
  bool include_triggers = true;
};

class Physics2D {
 public:
  static std::vector<Collider2D*> OverlapPointAll(glm::vec2 point, const QueryFilter2D& filter = {});
  // A radius of zero or below tests the centre as a point; non-finite values find nothing.
  static std::vector<Collider2D*> OverlapCircleAll(glm::vec2 center, float radius, const QueryFilter2D& filter = {});
  // A box of `size` centred at `center`, turned by `angle` degrees; a negative size counts as its
  // length, a zero one as a line or a point.
  static std::vector<Collider2D*> OverlapBoxAll(glm::vec2 center, glm::vec2 size, float angle,
                                                const QueryFilter2D& filter = {});
  // The first of the lists above, or null.
  static Collider2D* OverlapPoint(glm::vec2 point, const QueryFilter2D& filter = {});

  // Every collider the ray from `origin` along `direction` meets within `distance`, nearest
  // first. A collider the ray starts in is hit at the origin (distance 0, normal against the
  // ray); a zero direction or distance tests the origin alone. Longer rays are cut at 1e6.
  static std::vector<RaycastHit2D> RaycastAll(glm::vec2 origin, glm::vec2 direction, float distance,
                                              const QueryFilter2D& filter = {});
  // The nearest hit; its collider is null when the ray meets nothing.
  static RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float distance, const QueryFilter2D& filter = {});
};

}  // namespace sprout::engine
