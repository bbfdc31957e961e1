// Immediate-mode drawing into a render texture, in the manner of GL.Begin/End with a matrix
// stack. After construction the pixel matrix is loaded: origin top-left, y down, one unit per
// pixel. Coordinates given to draws go through the model-view and then the projection matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/rasterizer.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class RenderTexture;
class Texture;
struct Mesh;

// Strips: each vertex after the second makes a triangle with the two before it.
enum class PrimitiveMode { Triangles, Quads, TriangleStrip };

class ImmediateDraw {
 public:
  // The target must outlive this object.
  explicit ImmediateDraw(RenderTexture& target);
  explicit ImmediateDraw(Image& target);
  ~ImmediateDraw();

  Rasterizer& rasterizer() { return rasterizer_; }
  int width() const { return target_->width(); }
  int height() const { return target_->height(); }

  // Projection: pixel space (the default), (0,0) bottom-left to (1,1) top-right, an ortho box
  // whose `bottom` maps to the target's bottom edge, or any matrix. Each resets the model-view.
  void load_pixel_matrix();
  void load_ortho();
  void load_ortho(float left, float right, float bottom, float top);
  void load_projection_matrix(const glm::mat4& projection);
  void load_identity();
  void set_model_view(const glm::mat4& model_view);
  void mult_matrix(const glm::mat4& matrix);
  void push_matrix();
  void pop_matrix();
  const glm::mat4& projection() const { return projection_; }
  const glm::mat4& model_view() const { return model_view_; }

  void clear(Color color);

  // GL-style primitives: set_pass, begin, then per vertex color/tex_coord followed by vertex,
  // then end, which draws. Quads are four vertices each, split along the 0-2 diagonal.
  void set_pass(const Material& material);
  void begin(PrimitiveMode mode);
  void color(Color c) { color_ = c; }
  void tex_coord(float u, float v) { uv_ = {u, v}; }
  void vertex(float x, float y, float z = 0.0f);
  bool end();

  // Draws `texture` over `rect`; the rect's (x, y) corner shows the top-left of `source` (a
  // uv rectangle, v up). Without a material, "UI/Default" (alpha blended). The material is
  // copied and its _MainTex set to `texture`.
  bool draw_texture(const Rect& rect, const Texture& texture, const Material* material = nullptr,
                    const Rect& source = {0.0f, 0.0f, 1.0f, 1.0f}, Color color = Color::white());
  // Vertex positions (x, y, z) in the current coordinates.
  bool draw_triangles(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                      const Material& material);
  bool draw_mesh(const Mesh& mesh, const glm::mat4& model, const Material& material);

 private:
  struct Saved {
    glm::mat4 projection;
    glm::mat4 model_view;
    bool pixel_projection;
  };

  // Maps current coordinates straight to pixels when projection and model-view are affine.
  std::optional<glm::mat4> to_pixels() const;

  Image* target_;
  Rasterizer rasterizer_;
  glm::mat4 projection_{1.0f};
  glm::mat4 model_view_{1.0f};
  bool pixel_projection_ = true;
  std::vector<Saved> stack_;

  std::optional<Material> pass_;
  std::optional<PrimitiveMode> mode_;
  Color color_ = Color::white();
  glm::vec2 uv_{0.0f};
  std::vector<Vertex> pending_;
  std::vector<Vertex> transformed_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace sprout::engine
