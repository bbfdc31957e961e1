// Selectable: the interactable test shared by controls.
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace sprout::engine {

// Works out on each call whether a control can be operated, from its own switch, its active state
// and the canvas groups, and which graphic represents it.
bool Selectable::is_interactable() const {
  return interactable_ && is_active_and_enabled() && CanvasGroup::allows_interaction(transform());
}

void Selectable::set_target_graphic(Graphic* g) { target_graphic_ = g; }

Graphic* Selectable::target_graphic() const {
  if (Graphic* g = target_graphic_.get()) return g;
  return game_object().get_component<Graphic>();
}

}  // namespace sprout::engine
