#include "gameplay/toys/particle2d_driver.h"

namespace sprout {

std::unique_ptr<Particle2D> MakeParticle2D(const Particle2DConfig& config, const Particle2DSettings& settings) {
  auto simulator = std::make_unique<Particle2D>();
  simulator->simulationSpace = settings.simulationSpace;
  simulator->Init(settings.transform, settings.playOnAwake && settings.delayPlay <= 0.0f);
  simulator->SetParticle2DConfigVO(config, settings.prewarm);
  return simulator;
}

bool StepParticle2D(Particle2D& simulator, engine::Color tint, int simulationSpace, float seconds, bool autoRemove) {
  simulator.color = tint;
  simulator.simulationSpace = simulationSpace;
  simulator.AdvanceTime(seconds);
  // Over and done emitting: a frame that emitted nothing yet (the first one may take no time)
  // must not remove a burst before it showed.
  return autoRemove && !simulator.config().isLooop && simulator.isOver() && !simulator.isEmitting();
}

}  // namespace sprout
