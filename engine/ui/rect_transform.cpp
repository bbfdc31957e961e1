// Rect transform layout: the local position is re-derived whenever anchors, pivot or the parent change.
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"

namespace sprout::engine {

// Derives a rectangle's size and place from its parent's rectangle, its anchors, pivot and size
// delta. The anchored position is the local position minus reference_, a cached point inside the
// parent that must be refreshed when its inputs change. Setters therefore store their value and
// lay out this rectangle, then its children, whose own results depend on it.
GameObject* RectTransform::create_object(std::string name, Transform* parent) {
  return GameObject::create_with(std::move(name), std::make_unique<RectTransform>(), parent);
}

RectTransform* RectTransform::of(Transform* t) {
  return t && t->is_rect() ? static_cast<RectTransform*>(t) : nullptr;
}

RectTransform* RectTransform::of(GameObject& object) { return of(&object.transform()); }

Rect RectTransform::parent_rect() const {
  if (auto* p = of(parent())) return p->rect();
  return Rect{};
}

// With a parent 200 wide, anchors at 0.25 and 0.75 and a delta of 20, the width is 200 * 0.5 + 20
// = 120.
glm::vec2 RectTransform::size() const {
  Rect p = parent_rect();
  return glm::vec2(p.width, p.height) * (anchor_max_ - anchor_min_) + size_delta_;
}

// The pivot is the local origin: size (100, 40) with pivot (0.5, 0) starts at (-50, 0).
Rect RectTransform::rect() const {
  glm::vec2 s = size();
  return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

glm::vec2 RectTransform::reference_point() const {
  Rect p = parent_rect();
  glm::vec2 anchor = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
  return glm::vec2(p.x + p.width * anchor.x, p.y + p.height * anchor.y);
}

glm::vec2 RectTransform::anchored_position() const { return glm::vec2(local_position()) - reference_; }

void RectTransform::set_anchored_position(glm::vec2 v) {
  anchored_ = v;
  glm::vec3 lp = local_position();
  glm::vec3 want(reference_ + v, lp.z);
  if (want != lp) set_local_position(want);
}

// Keeps the anchored position while the reference moves: local 30 against reference 10 is 20, so a
// new reference of 50 gives local 70.
void RectTransform::relayout() {
  glm::vec2 a = anchored_position();  // against the old reference point
  reference_ = reference_point();
  set_anchored_position(a);
  relayout_children();
}

void RectTransform::relayout_children() {
  for (Transform* c : children()) {
    if (auto* rt = of(c)) rt->relayout();
  }
}

void RectTransform::on_hierarchy_changed() {
  glm::vec2 lp(local_position());
  glm::vec2 ref = reference_point();
  // Must be tested while reference_ still holds the old point. The comparison is exact, so any
  // outside change to x or y takes the other branch.
  if (lp == reference_ + anchored_) {
    // The local position was left alone: keep the anchored position.
    reference_ = ref;
    set_anchored_position(anchored_);
  } else {
    // The world position was kept (or the position written from outside): follow it.
    reference_ = ref;
    anchored_ = lp - ref;
  }
  relayout_children();
}

void RectTransform::set_anchor_min(glm::vec2 v) {
  anchor_min_ = v;
  relayout();
}

void RectTransform::set_anchor_max(glm::vec2 v) {
  anchor_max_ = v;
  relayout();
}

void RectTransform::set_anchors(glm::vec2 min, glm::vec2 max) {
  anchor_min_ = min;
  anchor_max_ = max;
  relayout();
}

void RectTransform::set_pivot(glm::vec2 v) {
  pivot_ = v;
  relayout();
}

void RectTransform::set_size_delta(glm::vec2 v) {
  size_delta_ = v;
  relayout();
}

glm::vec2 RectTransform::offset_min() const { return anchored_position() - size_delta_ * pivot_; }
glm::vec2 RectTransform::offset_max() const { return anchored_position() + size_delta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::set_offset_min(glm::vec2 v) {
  glm::vec2 offset = v - offset_min();
  glm::vec2 a = anchored_position() + offset * (glm::vec2(1.0f) - pivot_);
  size_delta_ -= offset;
  set_anchored_position(a);
  relayout_children();
}

void RectTransform::set_offset_max(glm::vec2 v) {
  glm::vec2 offset = v - offset_max();
  glm::vec2 a = anchored_position() + offset * pivot_;
  size_delta_ += offset;
  set_anchored_position(a);
  relayout_children();
}

void RectTransform::set_size_with_current_anchors(RectAxis axis, float size) {
  int i = static_cast<int>(axis);
  Rect p = parent_rect();
  float parent_size = i == 0 ? p.width : p.height;
  glm::vec2 sd = size_delta_;
  // Inverts size(): for 150 in a parent of 200 with anchors 0 and 1, the delta is -50.
  sd[i] = size - parent_size * (anchor_max_[i] - anchor_min_[i]);
  set_size_delta(sd);
}

// Corners run clockwise from the lower left, with y up.
std::array<glm::vec3, 4> RectTransform::local_corners() const {
  Rect r = rect();
  return {glm::vec3(r.x, r.y, 0.0f), glm::vec3(r.x, r.y_max(), 0.0f), glm::vec3(r.x_max(), r.y_max(), 0.0f),
          glm::vec3(r.x_max(), r.y, 0.0f)};
}

std::array<glm::vec3, 4> RectTransform::world_corners() const {
  auto c = local_corners();
  for (auto& p : c) p = transform_point(p);
  return c;
}

}  // namespace sprout::engine
