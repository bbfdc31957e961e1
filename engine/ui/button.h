// A control that raises on_click when tapped (pressed and released on it, not dragged away).
#pragma once

#include "engine/core/event.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace sprout::engine {

class Button : public Selectable, public PointerClickHandler {
 public:
  const char* type_name() const override { return "Button"; }

  Event<> on_click;

  // Raises on_click as a tap would (nothing when not interactable).
  void press();
  void on_pointer_click(PointerEventData& e) override;
};

}  // namespace sprout::engine
