// The transform of UI elements: a rectangle placed relative to its parent rectangle by
// anchors (fractions of the parent's rectangle), a pivot (the fraction of its own rectangle
// that sits at its position), an anchored position (pivot relative to the anchor reference
// point) and a size delta (size minus the anchors' span).
//
// Units are the parent canvas's units, y up. The local position's x and y are derived from
// the layout and kept in step: when the parent's rectangle changes, the anchored position is
// kept and the local position moves; writing the local position directly (a tween, a script)
// moves the anchored position with it. Re-parenting with world position kept keeps the world
// position; re-parenting without keeps the anchored position.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/transform.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class GameObject;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Transform {
 public:
  const char* type_name() const override { return "RectTransform"; }
  bool is_rect() const override { return true; }

  // A new active object with a rect transform, under `parent` when given.
  static GameObject* create_object(std::string name, Transform* parent = nullptr);
  // The rect transform of `t` or of the object, or null for a plain transform.
  static RectTransform* of(Transform* t);
  static RectTransform* of(GameObject& object);

  glm::vec2 anchor_min() const { return anchor_min_; }
  void set_anchor_min(glm::vec2 v);
  glm::vec2 anchor_max() const { return anchor_max_; }
  void set_anchor_max(glm::vec2 v);
  // Both anchors at once (one relayout).
  void set_anchors(glm::vec2 min, glm::vec2 max);
  glm::vec2 pivot() const { return pivot_; }
  void set_pivot(glm::vec2 v);
  glm::vec2 anchored_position() const;
  void set_anchored_position(glm::vec2 v);
  glm::vec2 size_delta() const { return size_delta_; }
  void set_size_delta(glm::vec2 v);
  // Lower-left corner relative to the lower-left anchor, and upper-right relative to the
  // upper-right anchor.
  glm::vec2 offset_min() const;
  void set_offset_min(glm::vec2 v);
  glm::vec2 offset_max() const;
  void set_offset_max(glm::vec2 v);
  // Sets the size along one axis, keeping the anchors (the size delta absorbs it).
  void set_size_with_current_anchors(RectAxis axis, float size);

  // The rectangle in local space: x, y is the lower-left corner (-pivot * size), y up.
  Rect rect() const;
  glm::vec2 size() const;
  // Corners in local or world space: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> local_corners() const;
  std::array<glm::vec3, 4> world_corners() const;

 protected:
  void on_hierarchy_changed() override;

 private:
  // The anchor reference point in the parent's local space.
  glm::vec2 reference_point() const;
  Rect parent_rect() const;
  // Takes over a local position written from outside since the last layout.
  void absorb_local_position();
  // Places this rectangle again at reference + anchored position, then its children.
  void relayout();
  void relayout_children();

  glm::vec2 anchor_min_{0.5f};
  glm::vec2 anchor_max_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 size_delta_{100.0f};
  glm::vec2 anchored_{0.0f};
  glm::vec2 reference_{0.0f};  // the reference point the local position was last derived from
};

}  // namespace sprout::engine
