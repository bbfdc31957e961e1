// A missing sound card must never stop the app, so a failed real device only costs a warning.
#include "engine/audio/audio_device.h"

#include <string>

#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"

namespace sprout::engine {

std::unique_ptr<AudioDevice> AudioDevice::create(bool want_real) {
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  if (want_real) {
    std::string error;
    device->backend_ = SdlAudioBackend::open(device->mixer_, &error);
    if (!device->backend_)
      Log::warning("[AudioDevice] " + error + "; using the silent audio backend");
  }
  if (!device->backend_) device->backend_ = std::make_unique<SilentAudioBackend>(device->mixer_);
  return device;
}

AudioDevice::~AudioDevice() { backend_.reset(); }

bool AudioDevice::is_real() const { return backend_->is_real(); }

void AudioDevice::update(double seconds) { backend_->update(seconds); }

}  // namespace sprout::engine
