// Mesh checks and the quad helper.
#include "engine/render/mesh.h"

namespace sprout::engine {

// Checks, empties and builds meshes. validate stops at the first failure, and
// Rasterizer::draw_mesh relies on its success before indexing uv and colors by vertex.
bool Mesh::validate(std::string* error) const {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!uv.empty() && uv.size() != vertices.size()) return fail("uv count differs from vertex count");
  if (!colors.empty() && colors.size() != vertices.size()) {
    return fail("colour count differs from vertex count");
  }
  if (triangles.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (std::uint32_t i : triangles) {
    if (i >= vertices.size()) return fail("index out of range");
  }
  return true;
}

// Leaves name as it is.
void Mesh::clear() {
  vertices.clear();
  uv.clear();
  colors.clear();
  triangles.clear();
}

Mesh Mesh::quad(const Rect& r) {
  Mesh m;
  m.vertices = {{r.x, r.y, 0.0f}, {r.x, r.y_max(), 0.0f}, {r.x_max(), r.y_max(), 0.0f},
                {r.x_max(), r.y, 0.0f}};
  m.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Both triangles share the diagonal 0-2 and wind the same way, as try_rect requires of a pair it
  // draws as one rectangle.
  m.triangles = {0, 1, 2, 2, 3, 0};
  return m;
}

}  // namespace sprout::engine
