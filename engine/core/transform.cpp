/*
 * Stores local position, rotation and scale and derives world values through the parent chain. The
 * world matrix is cached: setters mark a transform and its descendants dirty, and local_to_world
 * rebuilds it on the next read, parents first. World setters convert into the parent's space and
 * go through the local setters. The links are raw pointers kept on both sides, parent_ and
 * children_, which set_parent changes together.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/game_object.h"

namespace sprout::engine {

void Transform::mark_dirty() {
  // A dirty transform has only dirty descendants, since local_to_world cleans the ancestors before
  // the transform itself, so the walk can stop here.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->mark_dirty();
}

void Transform::set_local_position(glm::vec3 p) {
  local_position_ = p;
  // Cleared so that mark_dirty does not return early and the children are walked even if this one
  // was already dirty.
  dirty_ = false;
  mark_dirty();
}
void Transform::set_local_rotation(glm::quat q) {
  local_rotation_ = glm::normalize(q);
  dirty_ = false;
  mark_dirty();
}
void Transform::set_local_scale(glm::vec3 s) {
  local_scale_ = s;
  dirty_ = false;
  mark_dirty();
}

glm::vec3 Transform::local_euler_angles() const { return glm::degrees(glm::eulerAngles(local_rotation_)); }

static glm::quat quat_from_euler_degrees(glm::vec3 degrees) {
  // Z, then X, then Y, as content made for the engine expects.
  glm::vec3 r = glm::radians(degrees);
  // The rightmost factor acts first. (0, 90, 0) turns forward from +Z to +X.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void Transform::set_local_euler_angles(glm::vec3 degrees) { set_local_rotation(quat_from_euler_degrees(degrees)); }

const glm::mat4& Transform::local_to_world() const {
  if (dirty_) {
    glm::mat4 local = glm::translate(glm::mat4(1), local_position_) * glm::toMat4(local_rotation_) *
                      glm::scale(glm::mat4(1), local_scale_);
    world_ = parent_ ? parent_->local_to_world() * local : local;
    dirty_ = false;
  }
  return world_;
}

glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

glm::vec3 Transform::position() const { return glm::vec3(local_to_world()[3]); }

void Transform::set_position(glm::vec3 p) {
  // With an unrotated, unscaled parent at (5, 0, 0), world (7, 0, 0) becomes local (2, 0, 0).
  set_local_position(parent_ ? glm::vec3(parent_->world_to_local() * glm::vec4(p, 1)) : p);
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_; }

void Transform::set_rotation(glm::quat q) {
  set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::euler_angles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::set_euler_angles(glm::vec3 degrees) { set_rotation(quat_from_euler_degrees(degrees)); }

// A product per axis that ignores rotation, so it is inexact when a rotated child has an unevenly
// scaled parent.
glm::vec3 Transform::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

glm::vec3 Transform::transform_point(glm::vec3 p) const { return glm::vec3(local_to_world() * glm::vec4(p, 1)); }
glm::vec3 Transform::inverse_transform_point(glm::vec3 p) const {
  return glm::vec3(world_to_local() * glm::vec4(p, 1));
}
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }

void Transform::set_parent(Transform* parent, bool world_position_stays) {
  // Refusing its own descendants keeps the hierarchy free of cycles, which would make root loop
  // forever.
  if (parent == parent_ || parent == this || (parent && parent->is_child_of(this))) return;
  // Taken before relinking, as these are computed through the old parent.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossy_scale();
  if (!parent) game_object().scene_ = game_object().scene();  // a new root stays in its scene
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  dirty_ = false;
  mark_dirty();
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    glm::vec3 ps = parent_ ? parent_->lossy_scale() : glm::vec3(1);
    // World scale 6 under a parent of 2 gives local 3; a zero parent axis takes the world value
    // instead of dividing by zero.
    set_local_scale(glm::vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
  }
  on_hierarchy_changed();
  game_object().update_active_in_hierarchy();
}

Transform* Transform::child(int index) const {
  return index >= 0 && index < child_count() ? children_[index] : nullptr;
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::set_sibling_index(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after removal, so index is the final place: A moved to 1 in A, B, C gives B, A, C, and
  // the 1 << 30 of set_as_last_sibling lands at the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  on_hierarchy_changed();
}

void Transform::set_as_last_sibling() { set_sibling_index(1 << 30); }
void Transform::set_as_first_sibling() { set_sibling_index(0); }

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name that is not about to be destroyed is taken, and no other is
    // tried if the rest of the path fails below it. An empty path gives this transform.
    for (Transform* c : t->children_) {
      if (!c->game_object().destroy_pending() && c->game_object().name() == part) {
        next = c;
        break;
      }
    }
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

bool Transform::is_child_of(const Transform* other) const {
  // Starts at this, so a transform counts as its own child.
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == other) return true;
  }
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace sprout::engine
