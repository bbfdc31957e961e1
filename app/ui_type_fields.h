// Internal to app/: the serialized fields of UI text, shared by Text and LinkImageTextEx
// (whose "text" field takes link markup instead).
#pragma once

#include <vector>

#include "engine/bundle/field_value.h"

namespace sprout {

// Every field of Text but "text".
std::vector<engine::FieldInfo> text_style_fields();

}  // namespace sprout
