// Mesh drawing through the camera's matrix and the object's transform.
#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/rasterizer.h"

namespace sprout::engine {

const std::shared_ptr<Material>& MeshRenderer::default_material() {
  static const std::shared_ptr<Material> material = std::make_shared<Material>("Unlit/Texture");
  return material;
}

glm::vec3 MeshRenderer::sort_point() const {
  if (!mesh_ || mesh_->vertices.empty()) return transform().position();
  // The centre of the local bounding box: a mesh built away from its origin sorts where it is.
  glm::vec3 lo = mesh_->vertices.front(), hi = lo;
  for (const glm::vec3& p : mesh_->vertices) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return transform().transform_point((lo + hi) * 0.5f);
}

bool MeshRenderer::draw(DrawContext& ctx) const {
  if (!mesh_ || mesh_->triangles.empty()) return false;
  const Material& shared = material() ? *material() : *default_material();
  const glm::mat4 model = transform().local_to_world();
  ctx.raster->set_object_to_world(model);
  if (!has_property_block()) return ctx.raster->draw_mesh(*mesh_, ctx.view_projection * model, shared);
  ctx.scratch = shared;
  apply_property_block(ctx.scratch);
  return ctx.raster->draw_mesh(*mesh_, ctx.view_projection * model, ctx.scratch);
}

}  // namespace sprout::engine
