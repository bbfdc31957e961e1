// The CPU rasteriser: triangles with a material into an RGBA8 target.
//
// Vertices come either in clip space (after a model-view-projection matrix; x right, y up,
// visible where -w <= x, y, z <= w) or in pixel space (origin top-left, y down, one unit per
// pixel). Pixel centres sit at (x + 0.5, y + 0.5); a pixel is covered when its centre is inside
// a triangle, and centres exactly on an edge go to the triangle on the edge's right or below
// (the top-left rule), so triangles sharing an edge never leave gaps or cover a pixel twice.
// Texture coordinates are interpolated with perspective correction when w varies.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/color.h"
#include "engine/render/image.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class Material;
struct Mesh;

struct Vertex {
  glm::vec4 position{0.0f, 0.0f, 0.0f, 1.0f};  // clip space, or pixel x, y (z, w unused)
  glm::vec2 uv{0.0f};
  Color color = Color::white();
  // Where the vertex lies in its object's own space; interpolated only for programs that ask
  // (ShaderProgram::needs_position).
  glm::vec3 object{0.0f};
};

enum class VertexSpace { Clip, Pixels };

struct RasterStats {
  std::uint64_t draws = 0;
  std::uint64_t triangles = 0;     // triangles rasterised after clipping and culling
  std::uint64_t upright_quads = 0; // triangle pairs drawn as upright rectangles
  std::uint64_t pixels = 0;        // pixels shaded
};

class Rasterizer {
 public:
  // The target must outlive the rasteriser.
  explicit Rasterizer(Image& target);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  Image& target();

  // Limits drawing to `rect` (pixel space), intersected with the target.
  void set_clip_rect(RectInt rect);
  void reset_clip_rect();
  RectInt clip_rect() const;

  // Draws indexed triangles. Returns false when the material's shader is unknown (nothing is
  // drawn; logged once per shader name) or when some index is out of range (those triangles
  // are skipped). Two consecutive triangles that form an upright rectangle with upright
  // texture mapping and one colour are filled as a rectangle, with the same coverage.
  bool draw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
            const Material& material, VertexSpace space = VertexSpace::Clip);
  // The mesh's vertices through `mvp` into clip space.
  bool draw_mesh(const Mesh& mesh, const glm::mat4& mvp, const Material& material);
  // An upright quad in pixel space; the corner (x, y) gets uv (uv.x, uv.y_max()), the far
  // corner (uv.x_max(), uv.y), so that the default uv rectangle shows the texture upright.
  bool draw_quad(const Rect& pixels, const Material& material, Color color = Color::white(),
                 const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f});

  // The object-to-world matrix fragment programs see with the object position (identity
  // until set); renderers set it before each draw.
  void set_object_to_world(const glm::mat4& matrix);

  const RasterStats& stats() const;
  void reset_stats();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sprout::engine
