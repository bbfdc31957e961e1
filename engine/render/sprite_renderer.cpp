// Sprite quads: four corners through the camera's matrix, the sprite's texture region mapped
// upright (or mirrored), drawn with the renderer's material and the sprite's texture.
#include "engine/render/sprite_renderer.h"

#include <cstdint>
#include <utility>

#include "engine/core/transform.h"
#include "engine/render/rasterizer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace sprout::engine {

const std::shared_ptr<Material>& SpriteRenderer::default_material() {
  static const std::shared_ptr<Material> material = std::make_shared<Material>("Sprites/Default");
  return material;
}

Rect SpriteRenderer::local_bounds() const {
  if (!sprite_) return {};
  Rect b = sprite_->local_bounds();
  // Mirroring about the pivot (the local origin) negates the span.
  if (flip_x_) b.x = -b.x_max();
  if (flip_y_) b.y = -b.y_max();
  return b;
}

glm::vec3 SpriteRenderer::sort_point() const {
  Rect b = local_bounds();
  return transform().transform_point(glm::vec3(b.x + b.width * 0.5f, b.y + b.height * 0.5f, 0.0f));
}

bool SpriteRenderer::draw(DrawContext& ctx) const {
  if (!sprite_ || !sprite_->texture() || color_.a <= 0.0f) return false;
  const Rect b = sprite_->local_bounds();
  const Rect uv = sprite_->uv_rect();
  // Flipping mirrors the corners about the pivot and keeps each corner's texture coordinate.
  const float sx = flip_x_ ? -1.0f : 1.0f, sy = flip_y_ ? -1.0f : 1.0f;
  const glm::mat4 mvp = ctx.view_projection * transform().local_to_world();
  const glm::vec2 corners[4] = {{b.x, b.y}, {b.x_max(), b.y}, {b.x_max(), b.y_max()}, {b.x, b.y_max()}};
  const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.x_max(), uv.y}, {uv.x_max(), uv.y_max()}, {uv.x, uv.y_max()}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].object = glm::vec3(corners[i].x * sx, corners[i].y * sy, 0.0f);
    v[i].position = mvp * glm::vec4(v[i].object, 1.0f);
    v[i].uv = uvs[i];
    v[i].color = color_;
  }
  static constexpr std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  ctx.scratch = material() ? *material() : *default_material();
  ctx.scratch.set_main_texture(sprite_->texture());
  apply_property_block(ctx.scratch);
  ctx.raster->set_object_to_world(transform().local_to_world());
  ctx.raster->draw(v, kIndices, ctx.scratch, VertexSpace::Clip);
  return true;
}

}  // namespace sprout::engine
