// Particle2DUGUI: a 2D particle emitter shown on a canvas. It is a UI graphic that catches no
// pointer rays and draws its simulator's mesh (rotated quads) in its rectangle's local space,
// tinted by the graphic's colour, with its material and the config's texture. The simulator
// steps after every frame's updates, so a canvas drawn twice in a frame shows one state.
#pragma once

#include <limits>
#include <memory>

#include "engine/core/task.h"
#include "engine/ui/graphic.h"
#include "gameplay/toys/particle2d.h"
#include "gameplay/toys/particle2d_config.h"

namespace sprout {

class Particle2DUGUI : public engine::Graphic {
 public:
  Particle2DUGUI();
  const char* type_name() const override { return "Particle2DUGUI"; }

  float speedScale = 1.0f;
  bool playOnAwake = true;
  float delayPlay = 0.0f;
  bool prewarm = false;
  bool autoRemove = false;
  int simulationSpace = 0;
  Particle2DConfig configValues;

  void Play(float duration = std::numeric_limits<float>::quiet_NaN());
  void Stop(bool clear);
  void ResetParticle();
  Particle2D* Emitter() { return simulator_.get(); }

  void start() override;
  void late_update() override;
  void populate(std::vector<engine::UIQuad>& out, float pixels_per_unit) override;
  engine::UIMeshDraw populate_mesh() override;

 private:
  void Setup();
  engine::Task DelayedPlay(float seconds);

  std::unique_ptr<Particle2D> simulator_;
};

}  // namespace sprout
