// Render state a material picks for its program.
#include "engine/render/shader_program.h"

#include <cmath>

#include "engine/render/material.h"

namespace sprout::engine {

// Works out the blend and cull state for a draw, starting from the program's defaults. A material
// overrides a value only where it holds the property as a Float, and source and destination
// factors are overridden independently.
BlendState ShaderProgram::blend_for(const Material& material) const {
  BlendState state = blend;
  if (material.property_kind(ShaderProperty::BlendSrc) == PropertyKind::Float) {
    state.src = blend_factor_from_number(material.get_float(ShaderProperty::BlendSrc), blend.src);
  }
  if (material.property_kind(ShaderProperty::BlendDst) == PropertyKind::Float) {
    state.dst = blend_factor_from_number(material.get_float(ShaderProperty::BlendDst), blend.dst);
  }
  return state;
}

CullMode ShaderProgram::cull_for(const Material& material) const {
  if (material.property_kind(ShaderProperty::CullMode) != PropertyKind::Float) return cull;
  // Rounding lets 0.9 count as 1 (Front); numbers that round to none of 0, 1 or 2, such as 3, keep
  // the program's own mode.
  float v = std::round(material.get_float(ShaderProperty::CullMode));
  if (v == 1.0f) return CullMode::Front;
  if (v == 2.0f) return CullMode::Back;
  if (v == 0.0f) return CullMode::Off;
  return cull;
}

}  // namespace sprout::engine
