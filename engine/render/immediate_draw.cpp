// Immediate-mode state. With the pixel matrix (and any affine model-view) vertices are turned
// into pixel coordinates directly and drawn in pixel space, so integer pixel positions land on
// exact pixel edges; only a perspective projection goes through clip space.
#include "engine/render/immediate_draw.h"

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

// Turns meshes, textured rectangles and begin/end vertices into indexed triangles for the
// rasterizer. These paths meet in draw_triangles, which applies the current matrices and picks
// pixel or clip space. Vertices between begin and end are stored untransformed, so the matrices in
// force at end apply to the whole batch. A pass must be set before end, and begin must come before
// vertex.
bool is_affine(const glm::mat4& m) {
  // glm is column-major: m[c][3] is the bottom row.
  return m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
}

}  // namespace

ImmediateDraw::ImmediateDraw(RenderTexture& target) : ImmediateDraw(target.target()) {}

ImmediateDraw::ImmediateDraw(Image& target) : target_(&target), rasterizer_(target) {
  load_pixel_matrix();
}

ImmediateDraw::~ImmediateDraw() = default;

void ImmediateDraw::load_pixel_matrix() {
  // Bottom is the height and top is 0, which flips y: on a target 200 high, y = 0 maps to clip 1
  // and y = 200 to -1. This matrix is still used when a model-view that is not affine forces the
  // clip-space path.
  projection_ = glm::orthoRH_NO(0.0f, static_cast<float>(width()), static_cast<float>(height()),
                                0.0f, -1.0f, 1.0f);
  model_view_ = glm::mat4(1.0f);
  pixel_projection_ = true;
}

void ImmediateDraw::load_ortho() { load_ortho(0.0f, 1.0f, 0.0f, 1.0f); }

void ImmediateDraw::load_ortho(float left, float right, float bottom, float top) {
  projection_ = glm::orthoRH_NO(left, right, bottom, top, -1.0f, 1.0f);
  model_view_ = glm::mat4(1.0f);
  pixel_projection_ = false;
}

void ImmediateDraw::load_projection_matrix(const glm::mat4& projection) {
  projection_ = projection;
  model_view_ = glm::mat4(1.0f);
  pixel_projection_ = false;
}

void ImmediateDraw::load_identity() { model_view_ = glm::mat4(1.0f); }

void ImmediateDraw::set_model_view(const glm::mat4& model_view) { model_view_ = model_view; }

// The new matrix goes on the right, so it acts on vertices before the transforms already loaded.
void ImmediateDraw::mult_matrix(const glm::mat4& matrix) { model_view_ = model_view_ * matrix; }

// The flag is saved with the projection because to_pixels skips the projection when it is set; the
// two must stay in step.
void ImmediateDraw::push_matrix() { stack_.push_back({projection_, model_view_, pixel_projection_}); }

void ImmediateDraw::pop_matrix() {
  if (stack_.empty()) {
    Log::warning("ImmediateDraw>>> pop_matrix without push_matrix");
    return;
  }
  projection_ = stack_.back().projection;
  model_view_ = stack_.back().model_view;
  pixel_projection_ = stack_.back().pixel_projection;
  stack_.pop_back();
}

void ImmediateDraw::clear(Color color) { target_->fill(color.to_color32()); }

std::optional<glm::mat4> ImmediateDraw::to_pixels() const {
  // A bottom row other than 0, 0, 0, 1 can give w values other than 1, which a plain map to pixels
  // cannot express.
  if (!is_affine(model_view_)) return std::nullopt;
  if (pixel_projection_) return model_view_;
  if (!is_affine(projection_)) return std::nullopt;
  // Clip x, y in [-1, 1] (y up) to pixels (y down).
  glm::mat4 clip_to_pixels(1.0f);
  // On a 200 by 100 target, clip (-1, 1) lands on pixel (0, 0) and clip (1, -1) on (200, 100).
  clip_to_pixels[0][0] = 0.5f * width();
  clip_to_pixels[1][1] = -0.5f * height();
  clip_to_pixels[3][0] = 0.5f * width();
  clip_to_pixels[3][1] = 0.5f * height();
  return clip_to_pixels * projection_ * model_view_;
}

bool ImmediateDraw::draw_triangles(std::span<const Vertex> vertices,
                                   std::span<const std::uint32_t> indices, const Material& material) {
  // Works on a copy so the caller's vertices stay unchanged; the member vector keeps its capacity
  // between draws.
  transformed_.assign(vertices.begin(), vertices.end());
  // Fragment programs that clip by position see the coordinates given to the draw.
  for (Vertex& v : transformed_) v.object = glm::vec3(v.position);
  if (std::optional<glm::mat4> m = to_pixels()) {
    for (Vertex& v : transformed_) {
      glm::vec4 p = *m * glm::vec4(v.position.x, v.position.y, v.position.z, 1.0f);
      // Both matrices are affine here, so w is 1 and no divide is needed. Depth is dropped.
      v.position = {p.x, p.y, 0.0f, 1.0f};
    }
    return rasterizer_.draw(transformed_, indices, material, VertexSpace::Pixels);
  }
  glm::mat4 mvp = projection_ * model_view_;
  for (Vertex& v : transformed_) {
    // The incoming w is replaced by 1, and the result keeps its own w, undivided, for the
    // rasterizer.
    v.position = mvp * glm::vec4(v.position.x, v.position.y, v.position.z, 1.0f);
  }
  return rasterizer_.draw(transformed_, indices, material, VertexSpace::Clip);
}

bool ImmediateDraw::draw_mesh(const Mesh& mesh, const glm::mat4& model, const Material& material) {
  std::string error;
  if (!mesh.validate(&error)) {
    Log::error("ImmediateDraw>>> mesh '" + mesh.name + "' not drawn: " + error);
    return false;
  }
  std::vector<Vertex> verts(mesh.vertices.size());
  for (std::size_t i = 0; i < verts.size(); ++i) {
    glm::vec4 p = model * glm::vec4(mesh.vertices[i], 1.0f);
    // Divides here because draw_triangles ignores the incoming w: (4, 2, 0, 2) becomes (2, 1, 0,
    // 1). A w of zero divides by 1 instead.
    verts[i].position = p / (p.w != 0.0f ? p.w : 1.0f);
    verts[i].position.w = 1.0f;
    verts[i].uv = mesh.uv.empty() ? glm::vec2(0.0f) : mesh.uv[i];
    verts[i].color = mesh.colors.empty() ? Color::white() : mesh.colors[i];
  }
  return draw_triangles(verts, mesh.triangles, material);
}

bool ImmediateDraw::draw_texture(const Rect& r, const Texture& texture, const Material* material,
                                 const Rect& source, Color color) {
  Material mat = material ? *material : Material("UI/Default");
  // A non-owning handle: the copy of the material dies before this call returns.
  mat.set_main_texture(std::shared_ptr<Texture>(std::shared_ptr<Texture>(), const_cast<Texture*>(&texture)));
  // The corners at r.y take the larger v because v points up: with the default source, corner (x,
  // y) gets uv (0, 1).
  const Vertex quad[4] = {
      {{r.x, r.y, 0, 1}, {source.x, source.y_max()}, color},
      {{r.x_max(), r.y, 0, 1}, {source.x_max(), source.y_max()}, color},
      {{r.x_max(), r.y_max(), 0, 1}, {source.x_max(), source.y}, color},
      {{r.x, r.y_max(), 0, 1}, {source.x, source.y}, color},
  };
  static constexpr std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  return draw_triangles(quad, kIndices, mat);
}

// The pass stays set after end, so several begin/end pairs can share it.
void ImmediateDraw::set_pass(const Material& material) { pass_ = material; }

// Vertices left from a begin that was never ended are discarded; the current colour and uv carry
// over.
void ImmediateDraw::begin(PrimitiveMode mode) {
  mode_ = mode;
  pending_.clear();
}

void ImmediateDraw::vertex(float x, float y, float z) {
  if (!mode_) {
    Log::warning("ImmediateDraw>>> vertex outside begin/end");
    return;
  }
  // Captures the current uv and colour, so later changes to them affect only later vertices.
  pending_.push_back({{x, y, z, 1.0f}, uv_, color_});
}

bool ImmediateDraw::end() {
  if (!mode_) {
    Log::warning("ImmediateDraw>>> end without begin");
    return false;
  }
  PrimitiveMode mode = *mode_;
  // Closes the batch before the pass check, so an end that fails for lack of a pass still needs a
  // new begin.
  mode_.reset();
  if (!pass_) {
    Log::error("ImmediateDraw>>> end without set_pass; nothing drawn");
    pending_.clear();
    return false;
  }
  indices_.clear();
  auto n = static_cast<std::uint32_t>(pending_.size());
  if (mode == PrimitiveMode::Triangles) {
    // Leftover vertices are ignored: 7 give two triangles. Writing the test as i + 3 <= n avoids
    // the unsigned wrap of n - 3 when n is below 3.
    for (std::uint32_t i = 0; i + 3 <= n; i += 3) indices_.insert(indices_.end(), {i, i + 1, i + 2});
  } else if (mode == PrimitiveMode::TriangleStrip) {
    // Alternate the order so that every triangle of the strip winds the same way.
    for (std::uint32_t i = 0; i + 3 <= n; ++i) {
      if (i % 2 == 0) {
        indices_.insert(indices_.end(), {i, i + 1, i + 2});
      } else {
        // Four strip vertices give (0, 1, 2) and then (2, 1, 3).
        indices_.insert(indices_.end(), {i + 1, i, i + 2});
      }
    }
  } else {
    // Eight vertices give two quads, the second as (4, 5, 6) and (4, 6, 7); an incomplete last
    // quad is dropped.
    for (std::uint32_t i = 0; i + 4 <= n; i += 4) {
      indices_.insert(indices_.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
  }
  bool ok = draw_triangles(pending_, indices_, *pass_);
  pending_.clear();
  return ok;
}

}  // namespace sprout::engine
