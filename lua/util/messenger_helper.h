// MessengerHelper: a component on a persistent object that clears the message bus when it is
// disabled, which includes the destruction of its object: listeners of the stage that ends do
// not outlive it, except those of permanent messages.
#pragma once

#include "engine/core/component.h"

namespace sprout {

class MessengerHelper : public engine::Component {
 public:
  const char* type_name() const override { return "MessengerHelper"; }

  void awake() override;
  void on_disable() override;
};

}  // namespace sprout
