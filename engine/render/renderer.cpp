// Renderer registration with the scene renderer.
#include "engine/render/renderer.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/scene_renderer.h"

namespace sprout::engine {

// Gives each renderer a material of its own on demand, keeps property overrides apart from that
// material, and joins or leaves the current engine's scene renderer as the component is enabled or
// disabled.
glm::vec3 Renderer::sort_point() const { return transform().position(); }

const std::shared_ptr<Material>& Renderer::own_material() {
  if (!owns_material_ || !material_) {
    // Copying cuts the tie to the source, so later edits to a shared material no longer reach this
    // renderer.
    std::shared_ptr<Material> shared = material_ ? material_ : fallback_material();
    material_ = shared ? std::make_shared<Material>(*shared) : std::make_shared<Material>();
    owns_material_ = true;
  }
  return material_;
}

void Renderer::set_property_block(const Material& block) {
  block_ = block;
  has_block_ = true;
}

void Renderer::clear_property_block() {
  block_ = Material();
  has_block_ = false;
}

void Renderer::apply_property_block(Material& material) const {
  if (has_block_) material.copy_properties_from(block_);
}

void Renderer::on_enable() { SceneRenderer::current().add_renderer(this); }

void Renderer::on_disable() { SceneRenderer::current().remove_renderer(this); }

}  // namespace sprout::engine
