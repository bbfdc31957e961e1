// Button: a tap on an interactable button raises on_click.
#include "engine/ui/button.h"

#include "engine/ui/pointer_event_data.h"

namespace sprout::engine {

void Button::press() {
  if (is_interactable()) on_click.invoke();
}

void Button::on_pointer_click(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  press();
}

}  // namespace sprout::engine
