// Scroll view: drag, inertia, elastic and clamped movement of the content.
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace sprout::engine {
namespace {

// The pull against dragging past the edge: it grows ever slower, never beyond the view size.
float rubber_delta(float over, float view_size) {
  // Guards the division below. With a view of 100 and an overshoot of 100 the result is (1 - 1 /
  // 1.55) * 100, about 35.5; the sign follows the overshoot.
  if (view_size <= 0) return 0;
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / view_size + 1.0f)) * view_size * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target`, reaching it in about `smooth_time` seconds.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step has crossed the target from the side it started on; it then lands exactly
  // there with zero velocity.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0.0f;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return RectTransform::of(&transform());
}

// The viewport's rectangle in its own local space, the space content_bounds and pointer_local use
// as well. Without a viewport the bounds are empty.
ScrollRect::Bounds ScrollRect::view_bounds() const {
  RectTransform* v = viewport();
  Bounds b;
  if (!v) return b;
  Rect r = v->rect();
  b.min = {r.x, r.y};
  b.max = {r.x_max(), r.y_max()};
  return b;
}

ScrollRect::Bounds ScrollRect::content_bounds() const {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  Bounds b;
  if (!c || !v) return b;
  // Going through world space takes the content's scale and rotation into account; the result is
  // the axis-aligned box around the four corners.
  auto corners = c->world_corners();
  b.min = glm::vec2(std::numeric_limits<float>::max());
  b.max = glm::vec2(std::numeric_limits<float>::lowest());
  for (auto& w : corners) {
    glm::vec2 p(v->inverse_transform_point(w));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  // Content smaller than the view is treated as view-sized around its pivot, so it rests in place.
  Bounds view = view_bounds();
  glm::vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float diff = view.size()[a] - b.size()[a];
    if (diff > 0) {
      // With a view of 100, content of 60 and a pivot of 1, all 40 missing units go below the
      // minimum, so the content rests against the upper edge.
      b.min[a] -= diff * pivot[a];
      b.max[a] += diff * (1.0f - pivot[a]);
    }
  }
  return b;
}

// The correction that would bring the content back to the view's edges if it were first moved by
// delta; zero on an axis that is in bounds or switched off. With a view of 0..100 and content at
// 10..210, x gives -10.
glm::vec2 ScrollRect::calculate_offset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movement_ == MovementType::Unrestricted) return offset;
  Bounds view = view_bounds();
  Bounds content = content_bounds();
  glm::vec2 min = content.min + delta, max = content.max + delta;
  if (horizontal_) {
    if (min.x > view.min.x) offset.x = view.min.x - min.x;
    else if (max.x < view.max.x) offset.x = view.max.x - max.x;
  }
  if (vertical_) {
    if (max.y < view.max.y) offset.y = view.max.y - max.y;
    else if (min.y > view.min.y) offset.y = view.min.y - min.y;
  }
  return offset;
}

bool ScrollRect::pointer_local(glm::vec2 screen, glm::vec2* out) const {
  RectTransform* v = viewport();
  if (!v) return false;
  Canvas* c = Canvas::find_for(transform());
  return RectTransformUtility::screen_point_to_local_point_in_rectangle(*v, screen, c ? c->event_camera() : nullptr, out);
}

void ScrollRect::set_content_anchored_position(glm::vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  glm::vec2 cur = c->anchored_position();
  // A disabled axis keeps its current value, whatever the caller computed for it.
  if (!horizontal_) p.x = cur.x;
  if (!vertical_) p.y = cur.y;
  if (p != cur) c->set_anchored_position(p);
}

void ScrollRect::on_initialize_potential_drag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // Pressing the content stops a running glide even if no drag follows.
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::on_begin_drag(PointerEventData& e) {
  if (e.button != InputButton::Left || !is_active_and_enabled() || !content_) return;
  // The drag starts only if the pointer can be projected, since on_drag measures from this point.
  if (!pointer_local(e.position, &pointer_start_)) return;
  content_start_ = content_->anchored_position();
  dragging_ = true;
}

void ScrollRect::on_drag(PointerEventData& e) {
  if (!dragging_ || e.button != InputButton::Left || !is_active_and_enabled() || !content_) return;
  glm::vec2 local;
  if (!pointer_local(e.position, &local)) return;
  // Measured from the start of the drag rather than from the last event, so the rubber-band
  // reduction below does not accumulate.
  glm::vec2 position = content_start_ + (local - pointer_start_);
  glm::vec2 offset = calculate_offset(position - content_->anchored_position());
  position += offset;
  if (movement_ == MovementType::Elastic) {
    Bounds view = view_bounds();
    for (int a = 0; a < 2; ++a) {
      // Adding the offset put the edge flush with the view; this lets it out again by the damped
      // amount. Dragged 100 past the left edge of a 100-wide view, the content shows a gap of
      // about 35.5.
      if (offset[a] != 0) position[a] -= rubber_delta(offset[a], view.size()[a]);
    }
  }
  set_content_anchored_position(position);
}

void ScrollRect::on_end_drag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // The velocity is left as it is, and late_update continues the glide from it.
  dragging_ = false;
}

void ScrollRect::on_scroll(PointerEventData& e) {
  if (!is_active_and_enabled() || !content_) return;
  glm::vec2 d = e.scroll_delta * scroll_sensitivity_;
  glm::vec2 position = content_->anchored_position() + glm::vec2(-d.x, d.y);
  // Only Clamped is corrected at once; an Elastic overshoot is pulled back by late_update over the
  // next frames.
  if (movement_ == MovementType::Clamped) position += calculate_offset(position - content_->anchored_position());
  set_content_anchored_position(position);
}

void ScrollRect::late_update() {
  RectTransform* c = content_.get();
  if (!c) return;
  float dt = static_cast<float>(Engine::current().time().unscaled_delta_time);
  glm::vec2 offset = calculate_offset(glm::vec2(0.0f));
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchored_position();
    for (int a = 0; a < 2; ++a) {
      if (movement_ == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        // The spring aims at the in-bounds position and takes the glide velocity as its starting
        // speed, so release and pull-back join smoothly.
        position[a] = smooth_damp(position[a], position[a] + offset[a], speed, elasticity_, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (inertia_) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 is about 367 after half a second.
        velocity_[a] *= std::pow(deceleration_rate_, dt);
        if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    if (movement_ == MovementType::Clamped) {
      // The content has not moved yet, so the planned step is passed as the delta.
      offset = calculate_offset(position - c->anchored_position());
      position += offset;
    }
    set_content_anchored_position(position);
  }
  glm::vec2 now = c->anchored_position();
  if (dragging_ && inertia_ && dt > 0 && have_prev_) {
    glm::vec2 v = (now - prev_position_) / dt;
    // Blends toward the measured speed to even out jitter: a frame of 0.02 s gives it a weight of
    // 0.2, and from 0.1 s on it replaces the old value.
    velocity_ = velocity_ + (v - velocity_) * std::min(dt * 10.0f, 1.0f);
  }
  // Compares with the previous frame, so moves made by drags, scrolling or outside code are
  // reported here too, at most once per call. The first call only records the position.
  if (have_prev_ && now != prev_position_) on_value_changed.invoke(normalized_position());
  prev_position_ = now;
  have_prev_ = true;
}

glm::vec2 ScrollRect::normalized_position() {
  Bounds view = view_bounds();
  Bounds content = content_bounds();
  glm::vec2 out(0.0f);
  for (int a = 0; a < 2; ++a) {
    float hidden = content.size()[a] - view.size()[a];
    // With a view of 0..100 and content at -50..250, 200 units are hidden and 50 of them lie
    // before the view, giving 0.25.
    if (hidden > 0.0001f) out[a] = (view.min[a] - content.min[a]) / hidden;
    else out[a] = view.min[a] > content.min[a] ? 1.0f : 0.0f;
  }
  return out;
}

void ScrollRect::set_normalized_position(glm::vec2 p) {
  set_normalized(0, p.x);
  set_normalized(1, p.y);
}

void ScrollRect::set_normalized(int axis, float v) {
  RectTransform* c = content_.get();
  if (!c) return;
  Bounds view = view_bounds();
  Bounds content = content_bounds();
  float hidden = content.size()[axis] - view.size()[axis];
  // Inverts normalized_position: v = 0.25 with 200 hidden units puts the content's minimum 50
  // before the view's. The write bypasses set_content_anchored_position, so it also works on an
  // axis disabled for dragging.
  float target_min = view.min[axis] - v * hidden;
  glm::vec2 a = c->anchored_position();
  a[axis] += target_min - content.min[axis];
  if (a != c->anchored_position()) c->set_anchored_position(a);
}

}  // namespace sprout::engine
