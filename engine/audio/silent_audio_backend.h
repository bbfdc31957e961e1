// The backend without a device: each frame it advances the mixer by the frame's time.
#pragma once

#include "engine/audio/audio_backend.h"

namespace sprout::engine {

class AudioMixer;

class SilentAudioBackend : public AudioBackend {
 public:
  explicit SilentAudioBackend(AudioMixer& mixer) : mixer_(mixer) {}

  const char* name() const override { return "silent"; }
  bool is_real() const override { return false; }
  /// Advances the mixer by `seconds`.
  void update(double seconds) override;

 private:
  AudioMixer& mixer_;
};

}  // namespace sprout::engine
