// The serialized fields of UI text, for Text and for text components built on it whose "text"
// field reads another form (link markup, say).
#pragma once

#include <vector>

#include "engine/registry/field_value.h"

namespace sprout::engine {

// Every field of Text but "text": the Graphic's colour and raycast target, then the style.
std::vector<FieldInfo> text_style_fields();

}  // namespace sprout::engine
