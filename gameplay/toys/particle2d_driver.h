// What the two emitter components (among sprites, on a canvas) share: making their simulator
// from their settings, and one frame's step of it.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "gameplay/toys/particle2d.h"

namespace sprout {

struct Particle2DSettings {
  engine::Transform* transform = nullptr;
  int simulationSpace = 0;
  bool playOnAwake = true;
  float delayPlay = 0.0f;
  bool prewarm = false;
};

// A simulator of `config`, playing at once when it plays on awake without a delay.
std::unique_ptr<Particle2D> MakeParticle2D(const Particle2DConfig& config, const Particle2DSettings& settings);

// Advances a played simulator by `seconds` with the component's tint and space. True when the
// component asked for removal (`autoRemove`) and the emission of a one-shot config is over.
bool StepParticle2D(Particle2D& simulator, engine::Color tint, int simulationSpace, float seconds, bool autoRemove);

}  // namespace sprout
