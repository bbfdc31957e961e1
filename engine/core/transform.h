// Position, rotation and scale relative to a parent, with the world values derived on demand.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace sprout::engine {

class Transform : public Component {
 public:
  const char* type_name() const override { return "Transform"; }
  virtual bool is_rect() const { return false; }

  glm::vec3 local_position() const { return local_position_; }
  void set_local_position(glm::vec3 p);
  glm::quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(glm::quat q);
  glm::vec3 local_euler_angles() const;  // degrees
  void set_local_euler_angles(glm::vec3 degrees);
  glm::vec3 local_scale() const { return local_scale_; }
  void set_local_scale(glm::vec3 s);

  glm::vec3 position() const;
  void set_position(glm::vec3 p);
  glm::quat rotation() const;
  void set_rotation(glm::quat q);
  glm::vec3 euler_angles() const;
  void set_euler_angles(glm::vec3 degrees);
  glm::vec3 lossy_scale() const;

  const glm::mat4& local_to_world() const;
  glm::mat4 world_to_local() const;
  glm::vec3 transform_point(glm::vec3 p) const;
  glm::vec3 inverse_transform_point(glm::vec3 p) const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::vec3 forward() const;

  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale unless world_position_stays is false.
  void set_parent(Transform* parent, bool world_position_stays = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_last_sibling();
  void set_as_first_sibling();
  // "a/b/c" below this transform; null when missing.
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform* other) const;
  Transform* root();

 protected:
  friend class World;
  // Rect transforms hook in here to keep their layout in step.
  virtual void on_hierarchy_changed() {}
  void mark_dirty();

 private:
  glm::vec3 local_position_{0};
  glm::quat local_rotation_{1, 0, 0, 0};
  glm::vec3 local_scale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable glm::mat4 world_{1};
  mutable bool dirty_ = true;
};

}  // namespace sprout::engine
