// A scroll view: dragging inside the viewport moves the content rectangle; on release it
// glides on (inertia) and, unless unrestricted, is kept or pulled back inside the viewport.
// Views built on it (paged views) override the drag handlers and call these first.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/rect.h"
#include "engine/ui/event_handlers.h"

namespace sprout::engine {

class RectTransform;

// Numbered as content stores them.
enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  const char* type_name() const override { return "ScrollRect"; }

  RectTransform* content() const { return content_.get(); }
  void set_content(RectTransform* r) { content_ = r; }
  // Null means this object's rectangle.
  RectTransform* viewport() const;
  void set_viewport(RectTransform* r) { viewport_ = r; }
  bool horizontal() const { return horizontal_; }
  void set_horizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void set_vertical(bool on) { vertical_ = on; }
  MovementType movement_type() const { return movement_; }
  void set_movement_type(MovementType m) { movement_ = m; }
  float elasticity() const { return elasticity_; }
  void set_elasticity(float e) { elasticity_ = e; }
  bool inertia() const { return inertia_; }
  void set_inertia(bool on) { inertia_ = on; }
  // Fraction of the velocity left after one second.
  float deceleration_rate() const { return deceleration_rate_; }
  void set_deceleration_rate(float r) { deceleration_rate_ = r; }
  float scroll_sensitivity() const { return scroll_sensitivity_; }
  void set_scroll_sensitivity(float s) { scroll_sensitivity_ = s; }

  // Content units per second.
  glm::vec2 velocity() const { return velocity_; }
  void set_velocity(glm::vec2 v) { velocity_ = v; }
  void stop_movement() { velocity_ = glm::vec2(0.0f); }
  bool is_dragging() const { return dragging_; }
  // 0 shows the content's left (bottom) edge, 1 its right (top) edge.
  glm::vec2 normalized_position();
  void set_normalized_position(glm::vec2 p);
  void set_horizontal_normalized_position(float v) { set_normalized(0, v); }
  void set_vertical_normalized_position(float v) { set_normalized(1, v); }

  Event<glm::vec2> on_value_changed;

  void on_initialize_potential_drag(PointerEventData& e) override;
  void on_begin_drag(PointerEventData& e) override;
  void on_drag(PointerEventData& e) override;
  void on_end_drag(PointerEventData& e) override;
  void on_scroll(PointerEventData& e) override;
  void late_update() override;

 protected:
  // Moves the content to this anchored position on the enabled axes.
  void set_content_anchored_position(glm::vec2 p);

 private:
  struct Bounds {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
  };
  Bounds view_bounds() const;
  Bounds content_bounds() const;
  glm::vec2 calculate_offset(glm::vec2 delta) const;
  bool pointer_local(glm::vec2 screen, glm::vec2* out) const;
  void set_normalized(int axis, float v);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movement_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float deceleration_rate_ = 0.135f;
  float scroll_sensitivity_ = 1.0f;

  glm::vec2 velocity_{0.0f};
  bool dragging_ = false;
  glm::vec2 pointer_start_{0.0f};
  glm::vec2 content_start_{0.0f};
  glm::vec2 prev_position_{0.0f};
  bool have_prev_ = false;
};

}  // namespace sprout::engine
