/*
 * Resolves a contact record to the other collider's object, or null without one.
 */
#include "engine/physics/collision_2d.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"

namespace sprout::engine {

GameObject* Collision2D::gameObject() const {
  Collider2D* other = otherCollider.get();
  return other ? &other->game_object() : nullptr;
}

}  // namespace sprout::engine
