/*
 * Shows a particle emitter among sprites by lending the simulator's mesh to a mesh renderer on the
 * same object. start settles the config's texture and then runs Setup, which picks material and
 * texture before it makes the simulator. After that late_update steps the simulator and shows or
 * hides the renderer.
 */
#include "gameplay/toys/particle2d_system.h"

#include "engine/core/log.h"
#include "engine/registry/component_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace sprout {

engine::MeshRenderer* Particle2DSystem::Renderer() {
  auto* r = game_object().get_component<engine::MeshRenderer>();
  return r ? r : game_object().add_component<engine::MeshRenderer>();
}

void Particle2DSystem::start() {
  if (!configValues.texture && material) configValues.texture = material->main_texture();
  StartEmitter();
}

void Particle2DSystem::Setup() {
  engine::MeshRenderer* renderer = Renderer();
  renderer->set_sorting_order(sortingOrder);
  if (!material) material = renderer->material();
  // Never the renderers' shared default: the texture set below would show on all of them.
  if (!material) material = std::make_shared<engine::Material>("Sprites/Default");
  std::shared_ptr<engine::Texture> texture = material->main_texture();
  if (!texture) texture = configValues.texture;
  // Leaving before MakeSimulator keeps simulator_ null, which Play, Stop and late_update all
  // check.
  if (!texture) {
    engine::Log::warning("Particle2DSystem>>> " + game_object().name() + ": no texture, nothing to show");
    return;
  }
  MakeSimulator();
  simulator_->material = material;
  renderer->set_material(material);
  // Each simulator has its own mesh, so a ResetParticle must come through here again.
  renderer->set_mesh(simulator_->mesh());
  material->set_main_texture(texture);
}

void Particle2DSystem::late_update() {
  if (simulator_) simulator_->material = material;
  // A step may have destroyed the object through autoRemove; Renderer() could otherwise add a
  // component to it.
  if (!StepEmitter(color) || destroy_pending()) return;
  Renderer()->set_enabled(!simulator_->isOver());
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(Particle2DSystem) {
  using sprout::Particle2DSystem;
  using namespace sprout::engine;
  std::vector<FieldInfo> fields = sprout::Particle2DEmitterFields<Particle2DSystem>();
  fields.push_back(member_field("color", &Particle2DSystem::color));
  fields.push_back(member_field("sortingLayerName", &Particle2DSystem::sortingLayerName));
  fields.push_back(member_field("sortingOrder", &Particle2DSystem::sortingOrder));
  ComponentRegistry::register_component<Particle2DSystem>("Particle2DSystem", std::move(fields));
}
