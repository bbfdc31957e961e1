// A value between a minimum and a maximum, shown by a fill rectangle and a handle and set by
// pressing or dragging along the slider.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace sprout::engine {

class RectTransform;

// Numbered as content stores them.
enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable,
               public PointerDownHandler,
               public DragHandler,
               public InitializePotentialDragHandler {
 public:
  const char* type_name() const override { return "Slider"; }

  float min_value() const { return min_; }
  void set_min_value(float v);
  float max_value() const { return max_; }
  void set_max_value(float v);
  bool whole_numbers() const { return whole_numbers_; }
  void set_whole_numbers(bool on);
  float value() const { return value_; }
  // Clamped (and rounded with whole numbers); raises on_value_changed when it changed.
  void set_value(float v);
  void set_value_without_notify(float v);
  float normalized_value() const;
  void set_normalized_value(float v);
  SliderDirection direction() const { return direction_; }
  void set_direction(SliderDirection d);

  // The fill stretches from the start of its parent to the value; the handle sits at it.
  RectTransform* fill_rect() const { return fill_.get(); }
  void set_fill_rect(RectTransform* r);
  RectTransform* handle_rect() const { return handle_.get(); }
  void set_handle_rect(RectTransform* r);

  Event<float> on_value_changed;

  void on_pointer_down(PointerEventData& e) override;
  void on_drag(PointerEventData& e) override;
  void on_initialize_potential_drag(PointerEventData& e) override;
  void on_enable() override { update_visuals(); }

 private:
  void set(float v, bool notify);
  void update_visuals();
  void set_from_pointer(const PointerEventData& e);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool whole_numbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
};

}  // namespace sprout::engine
