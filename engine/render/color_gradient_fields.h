// The members of a colour gradient and its keys in prefabs, scenes and scripts:
// {"colorKeys": [{"color": ..., "time": ...}], "alphaKeys": [{"alpha": ..., "time": ...}]}.
#pragma once

#include <vector>

#include "engine/registry/component_fields.h"
#include "engine/render/color_gradient.h"

namespace sprout::engine {

std::vector<RecordMember<GradientColorKey>> record_members(const GradientColorKey*);
std::vector<RecordMember<GradientAlphaKey>> record_members(const GradientAlphaKey*);
std::vector<RecordMember<ColorGradient>> record_members(const ColorGradient*);

}  // namespace sprout::engine
