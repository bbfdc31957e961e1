#include "gameplay/toys/particle2d_ugui.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/registry/component_fields.h"
#include "engine/registry/component_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "gameplay/toys/particle2d_driver.h"

namespace sprout {

Particle2DUGUI::Particle2DUGUI() { set_raycast_target(false); }

void Particle2DUGUI::start() {
  if (!configValues.texture && material()) configValues.texture = material()->main_texture();
  Setup();
  if (simulator_ && playOnAwake && delayPlay > 0.0f) start_task(DelayedPlay(delayPlay));
}

void Particle2DUGUI::Setup() {
  if (!configValues.texture) {
    engine::Log::warning("Particle2DUGUI>>> " + game_object().name() + ": no texture, nothing to show");
    return;
  }
  simulator_ = MakeParticle2D(configValues, {&transform(), simulationSpace, playOnAwake, delayPlay, prewarm});
  simulator_->material = material();
}

engine::Task Particle2DUGUI::DelayedPlay(float seconds) {
  co_await engine::wait_seconds(seconds);
  Play();
}

void Particle2DUGUI::Play(float duration) {
  if (simulator_) simulator_->Play(duration);
}

void Particle2DUGUI::Stop(bool clear) {
  if (simulator_) simulator_->Stop(clear);
}

void Particle2DUGUI::ResetParticle() {
  std::function<void()> on_complete = simulator_ ? simulator_->OnComplete : nullptr;
  simulator_.reset();
  Setup();
  if (simulator_) simulator_->OnComplete = std::move(on_complete);
}

void Particle2DUGUI::late_update() {
  if (!simulator_ || !simulator_->isPlaying()) return;
  simulator_->material = material();
  const float seconds = static_cast<float>(engine::time().delta_time) * speedScale;
  if (StepParticle2D(*simulator_, color(), simulationSpace, seconds, autoRemove)) game_object().destroy();
}

// The particles are the mesh; the graphic itself has no quads.
void Particle2DUGUI::populate(std::vector<engine::UIQuad>&, float) {}

engine::UIMeshDraw Particle2DUGUI::populate_mesh() {
  if (!simulator_ || !simulator_->isPlaying() || simulator_->isOver()) return {};
  return {simulator_->mesh(), configValues.texture};
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(Particle2DUGUI) {
  using sprout::Particle2DUGUI;
  using namespace sprout::engine;
  using U = Particle2DUGUI;
  ComponentRegistry::register_component<U>(
      "Particle2DUGUI",
      {property_field<Graphic, Color>("color", &Graphic::color, &Graphic::set_color),
       member_field("speedScale", &U::speedScale), member_field("playOnAwake", &U::playOnAwake),
       member_field("delayPlay", &U::delayPlay), member_field("prewarm", &U::prewarm),
       member_field("autoRemove", &U::autoRemove), member_field("simulationSpace", &U::simulationSpace),
       member_field("configValues", &U::configValues)});
}
