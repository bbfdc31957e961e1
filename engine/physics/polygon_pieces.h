// Cuts a simple polygon outline into convex pieces that Box2D takes (at most 8 corners each).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace sprout::engine {

// Longer outlines are refused: cutting costs the square of the corner count and more.
inline constexpr size_t kMaxPolygonPoints = 256;

// The outline as is when it is convex with at most 8 corners, otherwise its triangles (ear
// clipping). Either winding is taken. Empty, with `error` set, when the outline has fewer than
// three distinct corners, a value that is not finite, no area, crossing edges or too many corners.
std::vector<std::vector<glm::vec2>> convex_pieces(const std::vector<glm::vec2>& outline, std::string* error);

// Twice the signed area (positive counter-clockwise).
float signed_area2(const std::vector<glm::vec2>& points);

}  // namespace sprout::engine
