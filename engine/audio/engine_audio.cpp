// One audio device per engine, kept as an engine service in the end-of-frame phase: it runs
// after destroyed objects (and their sources) are gone, and outlives every component because
// the engine destroys its objects before its hooks.
#include "engine/audio/engine_audio.h"

#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/core/log.h"

namespace sprout::engine {
namespace {

const int kServiceKey = 0;

EngineAudio& install(Engine& engine, bool want_real) {
  auto service = std::make_shared<EngineAudio>(want_real);
  EngineAudio* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::EndFrame,
                         [raw, &engine] { raw->device().update(engine.time().unscaled_delta_time); });
  return *raw;
}

}  // namespace

EngineAudio::EngineAudio(bool want_real) : device_(AudioDevice::create(want_real)) {}

EngineAudio::~EngineAudio() = default;

AudioMixer& EngineAudio::mixer() { return device_->mixer(); }

bool EngineAudio::is_real() const { return device_->is_real(); }

EngineAudio& EngineAudio::of(Engine& engine) {
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<EngineAudio*>(found.get());
  return install(engine, false);
}

EngineAudio& EngineAudio::current() { return of(Engine::current()); }

EngineAudio& EngineAudio::open(Engine& engine, bool want_real) {
  if (auto found = find_engine_service(engine, &kServiceKey)) {
    auto& audio = *static_cast<EngineAudio*>(found.get());
    if (want_real && !audio.is_real()) {
      Log::warning("EngineAudio: the silent device is already in use; a real one can only be chosen before the first sound");
    }
    return audio;
  }
  return install(engine, want_real);
}

}  // namespace sprout::engine
