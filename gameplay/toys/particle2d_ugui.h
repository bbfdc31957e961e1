// Particle2DUGUI: a 2D particle emitter shown on a canvas. It is a UI graphic that catches no
// pointer rays and draws its simulator's mesh (turned quads) in its rectangle's local space,
// tinted by the graphic's colour, with its material and the config's texture. The simulator
// steps after every frame's updates, so a canvas drawn twice in a frame shows one state.
#pragma once

#include "engine/ui/graphic.h"
#include "gameplay/toys/particle2d_emitter.h"

namespace sprout {

class Particle2DUGUI : public Particle2DEmitter<engine::Graphic> {
 public:
  Particle2DUGUI();
  const char* type_name() const override { return "Particle2DUGUI"; }

  void start() override;
  void late_update() override;
  // The particles are the mesh; the graphic itself has no quads.
  void populate(std::vector<engine::UIQuad>&, float) override {}
  engine::UIMeshDraw populate_mesh() override;

 private:
  void Setup() override;
};

}  // namespace sprout
