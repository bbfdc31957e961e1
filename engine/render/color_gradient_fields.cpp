/*
 * Lists the serialized members of a gradient and its two key types as pairs of name and member
 * pointer. The pointer parameters are unnamed and never read: their type only selects the
 * overload.
 */
#include "engine/render/color_gradient_fields.h"

namespace sprout::engine {

std::vector<RecordMember<GradientColorKey>> record_members(const GradientColorKey*) {
  return {record_member("color", &GradientColorKey::color), record_member("time", &GradientColorKey::time)};
}

std::vector<RecordMember<GradientAlphaKey>> record_members(const GradientAlphaKey*) {
  return {record_member("alpha", &GradientAlphaKey::alpha), record_member("time", &GradientAlphaKey::time)};
}

std::vector<RecordMember<ColorGradient>> record_members(const ColorGradient*) {
  return {record_member("colorKeys", &ColorGradient::colorKeys), record_member("alphaKeys", &ColorGradient::alphaKeys)};
}

}  // namespace sprout::engine
