// What the two emitter components (Particle2DSystem among sprites, Particle2DUGUI on a canvas)
// share, over the engine class each extends: the settings, Play/Stop/ResetParticle, the
// delayed start, and one frame's step of the simulator after the frame's updates.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "engine/core/engine.h"
#include "engine/registry/component_fields.h"
#include "gameplay/toys/particle2d.h"
#include "gameplay/toys/particle2d_config.h"

namespace sprout {

template <class Base>
class Particle2DEmitter : public Base {
 public:
  float speedScale = 1.0f;
  bool playOnAwake = true;
  float delayPlay = 0.0f;  // seconds before a playOnAwake emitter starts
  bool prewarm = false;
  bool autoRemove = false;  // destroy the object once a one-shot emission is over
  int simulationSpace = 0;
  Particle2DConfig configValues;

  // Plays the simulator; `duration` NaN plays the config's own duration.
  void Play(float duration = std::numeric_limits<float>::quiet_NaN()) {
    if (simulator_) simulator_->Play(duration);
  }
  void Stop(bool clear) {
    if (simulator_) simulator_->Stop(clear);
  }
  // Takes configValues again (a script changed them) and starts over, keeping OnComplete.
  void ResetParticle() {
    std::function<void()> on_complete = simulator_ ? simulator_->OnComplete : nullptr;
    simulator_.reset();
    Setup();
    if (simulator_) simulator_->OnComplete = std::move(on_complete);
  }
  // The simulator; null until the emitter has a texture to show. Shared, so that a script
  // holding it outlives the component safely.
  const std::shared_ptr<Particle2D>& Emitter() const { return simulator_; }

 protected:
  // Makes simulator_ (MakeSimulator) when there is something to show.
  virtual void Setup() = 0;

  void MakeSimulator() {
    simulator_ = std::make_shared<Particle2D>();
    simulator_->simulationSpace = simulationSpace;
    simulator_->Init(&this->transform(), playOnAwake && delayPlay <= 0.0f);
    simulator_->SetParticle2DConfigVO(configValues, prewarm);
  }

  void StartEmitter() {
    Setup();
    if (simulator_ && playOnAwake && delayPlay > 0.0f) this->start_task(DelayedPlay(delayPlay));
  }

  // One frame of a played simulator with the component's tint; destroys the object when
  // autoRemove asks and a one-shot emission is over. False when nothing was stepped.
  bool StepEmitter(engine::Color tint) {
    if (!simulator_ || !simulator_->isPlaying()) return false;
    simulator_->color = tint;
    simulator_->simulationSpace = simulationSpace;
    simulator_->AdvanceTime(static_cast<float>(engine::time().delta_time) * speedScale);
    // Over and done emitting: a frame that emitted nothing yet (the first one may take no
    // time) must not remove a burst before it showed.
    if (autoRemove && !simulator_->config().isLooop && simulator_->isOver() && !simulator_->isEmitting()) {
      this->game_object().destroy();
    }
    return true;
  }

  std::shared_ptr<Particle2D> simulator_;

 private:
  engine::Task DelayedPlay(float seconds) {
    co_await engine::wait_seconds(seconds);
    Play();
  }
};

// The shared settings as registry fields of the component class C.
template <class C>
std::vector<engine::FieldInfo> Particle2DEmitterFields() {
  using engine::member_field;
  return {member_field("speedScale", &C::speedScale),     member_field("playOnAwake", &C::playOnAwake),
          member_field("delayPlay", &C::delayPlay),       member_field("prewarm", &C::prewarm),
          member_field("autoRemove", &C::autoRemove),     member_field("simulationSpace", &C::simulationSpace),
          member_field("configValues", &C::configValues)};
}

}  // namespace sprout
