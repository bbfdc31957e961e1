// Tagger: a free-form tag on a scene object for scripts to find it by; no behaviour.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace sprout {

class Tagger : public engine::Component {
 public:
  const char* type_name() const override { return "Tagger"; }
  std::string tag;
};

}  // namespace sprout
