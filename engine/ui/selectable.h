// The base of UI controls the child can operate: an interactable switch that canvas groups
// above can also turn off, and the graphic that stands for the control.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sprout::engine {

class Graphic;

class Selectable : public Component {
 public:
  const char* type_name() const override { return "Selectable"; }

  bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }
  // Interactable, active and enabled, and not under a group that switches interaction off.
  bool is_interactable() const;

  // The control's graphic; null means the first graphic on this object.
  Graphic* target_graphic() const;
  void set_target_graphic(Graphic* g);

 private:
  bool interactable_ = true;
  Ref<Graphic> target_graphic_;
};

}  // namespace sprout::engine
