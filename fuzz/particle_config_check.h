// What both emitter description fuzzers check of a config a file gave: every number finite,
// and the simulator runs a few frames of it without a fault, within its capacity.
#pragma once

#include <algorithm>
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "gameplay/toys/particle2d.h"
#include "gameplay/toys/particle_file.h"

namespace sprout::fuzz {

inline void check_particle_result(const ParticleFileResult& r) {
  if (!r.ok) {
    check(!r.error.empty(), "a refused emitter file says why");
    return;
  }
  const Particle2DConfig& c = r.config;
  const float numbers[] = {c.emitterXVariance, c.emitterYVariance, c.defaultDuration, c.lifespan, c.lifespanVariance,
                           c.startSize, c.startSizeVariance, c.endSize, c.endSizeVariance, c.emitAngle,
                           c.emitAngleVariance, c.startRotation, c.startRotationVariance, c.endRotation,
                           c.endRotationVariance, c.speed, c.speedVariance, c.gravityX, c.gravityY,
                           c.radialAcceleration, c.radialAccelerationVariance, c.tangentialAcceleration,
                           c.tangentialAccelerationVariance, c.maxRadius, c.maxRadiusVariance, c.minRadius,
                           c.minRadiusVariance, c.rotatePerSecond, c.rotatePerSecondVariance, c.startColor.r,
                           c.startColor.g, c.startColor.b, c.startColor.a, c.endColor.r, c.endColor.g, c.endColor.b,
                           c.endColor.a, c.startColorVariance.a, c.endColorVariance.a};
  for (float v : numbers) check(std::isfinite(v), "every number a file gives is finite");
  check(c.lifespan >= 0.01f, "a lifespan is at least 0.01");
  check(c.emitterType == EmitterType::GRAVITY || c.emitterType == EmitterType::RADIAL, "a known emitter kind");

  // A small emitter of the same settings, so each input stays quick.
  Particle2DConfig small = c;
  small.maxParticles = std::min(c.maxParticles, 64);
  Particle2D p;
  p.Seed(1);
  p.Init(nullptr, true);
  p.SetParticle2DConfigVO(small, true);
  for (int frame = 0; frame < 4; ++frame) p.AdvanceTime(1.0f / 30.0f);
  check(p.numParticles() <= p.capacity() && p.capacity() <= Particle2D::MAX_NUM_PARTICLES,
        "live particles within the capacity");
}

}  // namespace sprout::fuzz
