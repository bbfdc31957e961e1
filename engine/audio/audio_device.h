// The engine's audio output: one mixer and the backend that plays it, chosen at start.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

namespace sprout::engine {

class AudioDevice {
 public:
  /// `want_real` tries the SDL device and falls back to the silent backend, with a warning in
  /// the log, when SDL audio cannot start; otherwise the silent backend is used directly.
  static std::unique_ptr<AudioDevice> create(bool want_real);

  /// Stops the backend before the mixer goes away.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  AudioMixer& mixer() { return mixer_; }
  const AudioBackend& backend() const { return *backend_; }
  bool is_real() const;

  /// Once per frame with the real (unscaled) seconds since the last frame.
  void update(double seconds);

 private:
  AudioDevice() = default;

  AudioMixer mixer_;  // declared first so it outlives the backend
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace sprout::engine
