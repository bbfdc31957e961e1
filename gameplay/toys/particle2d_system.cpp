#include "gameplay/toys/particle2d_system.h"

#include "gameplay/toys/particle2d_driver.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/registry/component_fields.h"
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
  Setup();
  if (simulator_ && playOnAwake && delayPlay > 0.0f) start_task(DelayedPlay(delayPlay));
}

void Particle2DSystem::Setup() {
  engine::MeshRenderer* renderer = Renderer();
  renderer->set_sorting_order(sortingOrder);
  if (!material) material = renderer->material();
  // Never the renderers' shared default: the texture set below would show on all of them.
  if (!material) material = std::make_shared<engine::Material>("Sprites/Default");
  std::shared_ptr<engine::Texture> texture = material->main_texture();
  if (!texture) texture = configValues.texture;
  if (!texture) {
    engine::Log::warning("Particle2DSystem>>> " + game_object().name() + ": no texture, nothing to show");
    return;
  }
  simulator_ = MakeParticle2D(configValues, {&transform(), simulationSpace, playOnAwake, delayPlay, prewarm});
  simulator_->material = material;
  renderer->set_material(material);
  renderer->set_mesh(simulator_->mesh());
  material->set_main_texture(texture);
}

engine::Task Particle2DSystem::DelayedPlay(float seconds) {
  co_await engine::wait_seconds(seconds);
  Play();
}

void Particle2DSystem::Play(float duration) {
  if (simulator_) simulator_->Play(duration);
}

void Particle2DSystem::Stop(bool clear) {
  if (simulator_) simulator_->Stop(clear);
}

void Particle2DSystem::ResetParticle() {
  std::function<void()> on_complete = simulator_ ? simulator_->OnComplete : nullptr;
  simulator_.reset();
  Setup();
  if (simulator_) simulator_->OnComplete = std::move(on_complete);
}

void Particle2DSystem::late_update() {
  if (!simulator_ || !simulator_->isPlaying()) return;
  engine::MeshRenderer* renderer = Renderer();
  simulator_->material = material;
  const bool remove = StepParticle2D(*simulator_, color, simulationSpace,
                                     static_cast<float>(engine::time().delta_time) * speedScale, autoRemove);
  renderer->set_enabled(!simulator_->isOver());
  if (remove) game_object().destroy();
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(Particle2DSystem) {
  using sprout::Particle2DSystem;
  using namespace sprout::engine;
  ComponentRegistry::register_component<Particle2DSystem>(
      "Particle2DSystem",
      {member_field("color", &Particle2DSystem::color),
       member_field("sortingLayerName", &Particle2DSystem::sortingLayerName),
       member_field("sortingOrder", &Particle2DSystem::sortingOrder),
       member_field("speedScale", &Particle2DSystem::speedScale),
       member_field("playOnAwake", &Particle2DSystem::playOnAwake),
       member_field("delayPlay", &Particle2DSystem::delayPlay), member_field("prewarm", &Particle2DSystem::prewarm),
       member_field("autoRemove", &Particle2DSystem::autoRemove),
       member_field("simulationSpace", &Particle2DSystem::simulationSpace),
       member_field("configValues", &Particle2DSystem::configValues)});
}
