// Triangle meshes: positions with optional per-vertex texture coordinates and colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/render/rect.h"

namespace sprout::engine {

struct Mesh {
  std::string name;
  std::vector<glm::vec3> vertices;
  // Empty, or one per vertex. Missing uvs read as (0, 0), missing colours as white.
  std::vector<glm::vec2> uv;
  std::vector<Color> colors;
  // Three indices per triangle.
  std::vector<std::uint32_t> triangles;

  // False (and why) when sizes disagree or an index is out of range.
  bool validate(std::string* error = nullptr) const;
  void clear();

  // Two triangles covering `rect` in the xy plane, uv (0,0) at (x, y) and (1,1) at the far
  // corner; winding is clockwise when y points up.
  static Mesh quad(const Rect& rect);
};

}  // namespace sprout::engine
