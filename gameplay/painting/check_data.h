// The check data records of the completion checkers: a grid step and check points in local
// units (100 pixels per unit, the picture centred on the object).
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/registry/component_fields.h"

namespace sprout::gameplay {

struct ScribbleCheckData {
  glm::vec2 gridSize{0.0f};
  std::vector<glm::vec2> checkPoints;
};

struct PainterCheckData {
  bool twoDOrThreeD = true;  // carried for scripts; the checker does not read it
  glm::vec2 gridSize{0.0f};
  std::vector<glm::vec2> checkPoints;
};

inline std::vector<engine::RecordMember<ScribbleCheckData>> record_members(const ScribbleCheckData*) {
  return {engine::record_member("gridSize", &ScribbleCheckData::gridSize),
          engine::record_member("checkPoints", &ScribbleCheckData::checkPoints)};
}

inline std::vector<engine::RecordMember<PainterCheckData>> record_members(const PainterCheckData*) {
  return {engine::record_member("twoDOrThreeD", &PainterCheckData::twoDOrThreeD),
          engine::record_member("gridSize", &PainterCheckData::gridSize),
          engine::record_member("checkPoints", &PainterCheckData::checkPoints)};
}

}  // namespace sprout::gameplay
