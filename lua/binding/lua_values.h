// The engine's small structs that scripts get by value (copied in and out of Lua): vectors,
// quaternions, colours, rectangles and rays. Included by lua_box.h so that every translation unit
// agrees on how these types cross.
#pragma once

#include <glm/fwd.hpp>

#include "lua/binding/class_info.h"

namespace sprout::engine {
struct Color;
struct Rect;
struct Ray;
}  // namespace sprout::engine

namespace sprout::lua {

template <>
struct IsValueType<glm::vec2> : std::true_type {};
template <>
struct IsValueType<glm::vec3> : std::true_type {};
template <>
struct IsValueType<glm::vec4> : std::true_type {};
template <>
struct IsValueType<glm::quat> : std::true_type {};
template <>
struct IsValueType<engine::Color> : std::true_type {};
template <>
struct IsValueType<engine::Rect> : std::true_type {};
template <>
struct IsValueType<engine::Ray> : std::true_type {};

}  // namespace sprout::lua
