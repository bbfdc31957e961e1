/*
 * Shows a particle emitter on a canvas by handing out the simulator's mesh as the graphic's
 * drawing. start settles the texture, since Setup makes no simulator without one. late_update then
 * steps the simulator, and populate_mesh only reads its state.
 */
#include "gameplay/toys/particle2d_ugui.h"

#include "engine/core/log.h"
#include "engine/registry/component_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace sprout {

Particle2DUGUI::Particle2DUGUI() { set_raycast_target(false); }

void Particle2DUGUI::start() {
  if (!configValues.texture && material()) configValues.texture = material()->main_texture();
  StartEmitter();
}

void Particle2DUGUI::Setup() {
  if (!configValues.texture) {
    engine::Log::warning("Particle2DUGUI>>> " + game_object().name() + ": no texture, nothing to show");
    return;
  }
  MakeSimulator();
  simulator_->material = material();
}

void Particle2DUGUI::late_update() {
  if (simulator_) simulator_->material = material();
  StepEmitter(color());
}

engine::UIMeshDraw Particle2DUGUI::populate_mesh() {
  // An empty draw before the first Play, such as during delayPlay, and once the emission is over.
  if (!simulator_ || !simulator_->isPlaying() || simulator_->isOver()) return {};
  return {simulator_->mesh(), configValues.texture};
}

}  // namespace sprout

SPROUT_COMPONENT_TYPES(Particle2DUGUI) {
  using sprout::Particle2DUGUI;
  using namespace sprout::engine;
  std::vector<FieldInfo> fields = sprout::Particle2DEmitterFields<Particle2DUGUI>();
  // The colour lives in Graphic, so it goes through getter and setter.
  fields.insert(fields.begin(), property_field<Graphic, Color>("color", &Graphic::color, &Graphic::set_color));
  ComponentRegistry::register_component<Particle2DUGUI>("Particle2DUGUI", std::move(fields));
}
