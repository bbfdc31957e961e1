// Rasteriser internals: the per-draw state and the span shader that fills one row segment of a
// triangle or rectangle. Not part of the public API; include rasterizer.h instead.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/render/blend.h"
#include "engine/core/color.h"
#include "engine/render/image.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture_sampler.h"

namespace sprout::engine {

class Material;
class Texture;
struct ShaderProgram;

namespace raster {

// Everything a draw call resolves once from its material.
struct DrawState {
  Image* target = nullptr;
  const Material* material = nullptr;
  const ShaderProgram* program = nullptr;
  // The per-pixel function: the program's fragment, or what its bind made for this material.
  ShaderProgram::Fragment fragment;
  const Texture* main_texture = nullptr;
  BlendState blend;
  BlendRowFn blend_row = nullptr;
  bool opaque_copy = false;  // blend is One/Zero: the source replaces the target
  // Fast path: colour = texel * modulate, computed by span loops (see ShaderProgram::tint).
  bool fast = false;
  bool tint_vertex_color = true;
  Color tint = Color::white();
  TexelSampler sampler;
  // The texture is a single texel (or absent): every fragment is that texel times modulate.
  bool solid = false;
  Color solid_base = Color::white();
  // The program reads the object and world position of each fragment.
  bool needs_position = false;
  const glm::mat4* object_to_world = nullptr;
};

// value(x, y) = base + dx * x + dy * y, in pixel units.
struct Plane {
  double base = 0.0;
  double dx = 0.0;
  double dy = 0.0;
  double at(double x, double y) const { return base + dx * x + dy * y; }
};

// Interpolated attributes of one primitive. With perspective the u, v and colour planes hold
// attribute * q (q = 1 / w) and the value is divided by the q plane per pixel.
struct Interpolants {
  bool perspective = false;
  Plane q, u, v, r, g, b, a;
  Plane ox, oy, oz;  // object position, when the program needs it
  bool constant_color = true;
  Color color = Color::white();  // the vertex colour when constant
  // Derived by SpanShader::prepare for the fast path.
  Color32 modulate32{255, 255, 255, 255};
  bool modulate_white = true;
  Color32 solid32{255, 255, 255, 255};
};

class SpanShader {
 public:
  static constexpr int kChunk = 512;

  explicit SpanShader(const DrawState& state) : state_(state) {}

  // Fills the derived fields of `in` for this draw.
  void prepare(Interpolants& in) const;
  // Shades and blends pixels [x0, x1) of row y.
  void shade(const Interpolants& in, int y, int x0, int x1);
  // For upright opaque rectangles: rows with the same key produce the same pixels, so the
  // previous row can be copied. False when rows of this draw cannot be reused.
  bool row_key(const Interpolants& in, int y, std::int64_t& key) const;

  std::uint64_t pixels() const { return pixels_; }
  bool needs_position() const { return state_.needs_position; }

 private:
  void fast_chunk(const Interpolants& in, int y, int x, int n, Color32* dst);
  void generic_chunk(const Interpolants& in, int y, int x, int n, Color32* dst);
  Color color_at(const Interpolants& in, double x, double y) const;

  const DrawState& state_;
  std::uint64_t pixels_ = 0;
  Color32 scratch_[kChunk];
};

}  // namespace raster
}  // namespace sprout::engine
