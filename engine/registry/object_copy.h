// Copying a live object tree: the objects below it with their names, active flags, layers, tags
// and transforms, and every component through its registry record — a fresh component from the
// record's factory, then each field read from the original and written to the copy. A field that
// refers to an object or component inside the copied tree is pointed at its copy; one that refers
// outside keeps pointing where it did. A component whose type has no record (or whose class is
// not the one its record makes) cannot be made again: it is left out with a logged warning, and
// fields of the copy that referred to it are cleared.
//
// Like a prefab, the copy is built inactive and wakes only when its fields are in place and it
// stands where it belongs. Main thread only.
#pragma once

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace sprout::engine {

class GameObject;
class Transform;

// Where a new copy (or prefab instance) goes, as Instantiate's variants put it: under `parent`
// (at the top of the active scene when null) with the original's local values; at the
// original's world position and rotation with `world_position_stays`; and at an explicit world
// position and rotation when given, which win.
struct Placement {
  Transform* parent = nullptr;
  bool world_position_stays = false;
  std::optional<glm::vec3> position;
  std::optional<glm::quat> rotation;
};

// Places a new, not yet active root; `world_position` and `world_rotation` are the original's.
void apply_placement(Transform& root, const Placement& at, glm::vec3 world_position, glm::quat world_rotation);

// Copies `original` and its tree; the copy's root keeps the original's name and active flag.
// Null (and a logged error) when the original is being destroyed.
GameObject* instantiate_object(const GameObject& original, const Placement& at = {});

}  // namespace sprout::engine
