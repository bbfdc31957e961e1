// Slider: value, visuals and pointer input.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout::engine {

// Keeps a number between two limits and shows it by moving the anchors of a fill and a handle
// rectangle. Changes to the limits, the rounding or the value all end in set(), which clamps,
// rounds, stores, redraws and then notifies, while a new direction or rectangle only redraws.
// Pointer input takes the reverse path, from screen point to local point to a fraction from 0 to 1
// and back into set().
void Slider::set_min_value(float v) {
  min_ = v;
  set(value_, true);
}

void Slider::set_max_value(float v) {
  max_ = v;
  set(value_, true);
}

void Slider::set_whole_numbers(bool on) {
  whole_numbers_ = on;
  set(value_, true);
}

void Slider::set_direction(SliderDirection d) {
  direction_ = d;
  update_visuals();
}

void Slider::set_fill_rect(RectTransform* r) {
  fill_ = r;
  update_visuals();
}

void Slider::set_handle_rect(RectTransform* r) {
  handle_ = r;
  update_visuals();
}

void Slider::set_value(float v) { set(v, true); }
void Slider::set_value_without_notify(float v) { set(v, false); }

float Slider::normalized_value() const {
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float v) { set_value(min_ + (max_ - min_) * v); }

void Slider::set(float v, bool notify) {
  // std::clamp needs its bounds in order, so a minimum above the maximum is allowed. With min 10
  // and max 0 the value stays in 0..10, and normalized_value() runs from 0 at 10 to 1 at 0.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_numbers_) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  // Redraws even when the value is the same, because a limit may have moved: value 5 drops from
  // fraction 0.5 to 0.25 when the maximum goes from 10 to 20. Listeners run last and so find the
  // visuals up to date.
  update_visuals();
  if (changed && notify) on_value_changed.invoke(value_);
}

void Slider::update_visuals() {
  float n = normalized_value();
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  bool reverse = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (RectTransform* f = fill_.get()) {
    glm::vec2 lo(0.0f), hi(1.0f);
    if (reverse) lo[axis] = 1.0f - n;
    else hi[axis] = n;
    f->set_anchors(lo, hi);
  }
  if (RectTransform* h = handle_.get()) {
    glm::vec2 lo(0.0f), hi(1.0f);
    // Equal anchors pin the handle to one point of the axis; at n = 0.25 a reversed slider puts it
    // at 0.75.
    lo[axis] = hi[axis] = reverse ? 1.0f - n : n;
    h->set_anchors(lo, hi);
  }
}

void Slider::set_from_pointer(const PointerEventData& e) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handle_.get()) area = RectTransform::of(h->parent());
  if (!area) {
    if (RectTransform* f = fill_.get()) area = RectTransform::of(f->parent());
  }
  if (!area) area = RectTransform::of(&transform());
  if (!area) return;
  Canvas* c = Canvas::find_for(transform());
  glm::vec2 local;
  if (!RectTransformUtility::screen_point_to_local_point_in_rectangle(*area, e.position, c ? c->event_camera() : nullptr, &local))
    return;
  Rect r = area->rect();
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  bool reverse = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  float size = vertical ? r.height : r.width;
  if (size <= 0) return;
  // Subtracting the rectangle's own origin makes the pivot irrelevant: local x 20 in a rectangle
  // from -50 with width 100 gives 0.7.
  float n = vertical ? (local.y - r.y) / size : (local.x - r.x) / size;
  n = std::clamp(n, 0.0f, 1.0f);
  set_normalized_value(reverse ? 1.0f - n : n);
}

void Slider::on_pointer_down(PointerEventData& e) {
  if (e.button == InputButton::Left && is_interactable()) set_from_pointer(e);
}

void Slider::on_drag(PointerEventData& e) {
  if (e.button == InputButton::Left && is_interactable()) set_from_pointer(e);
}

void Slider::on_initialize_potential_drag(PointerEventData& e) { e.use_drag_threshold = false; }

}  // namespace sprout::engine
