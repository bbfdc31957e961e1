// Sound out through an SDL2 audio device. SDL calls the mixer from its own audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace sprout::engine {

class AudioMixer;

class SdlAudioBackend : public AudioBackend {
 public:
  /// Opens the default output device (float samples, stereo, 48 kHz asked for; SDL may give
  /// another rate or channel count, which the mixer resamples to) and starts it. Returns null
  /// with a reason in `error` when SDL audio cannot start. `mixer` must outlive the backend.
  static std::unique_ptr<SdlAudioBackend> open(AudioMixer& mixer, std::string* error = nullptr);

  /// Closes the device; once this returns the mixer is no longer called.
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  const char* name() const override { return "sdl"; }
  bool is_real() const override { return true; }
  /// Nothing to do: the device pulls sound when it needs it.
  void update(double) override {}

  /// The format SDL granted.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

 private:
  explicit SdlAudioBackend(AudioMixer& mixer) : mixer_(mixer) {}
  static void callback(void* user, std::uint8_t* stream, int len);

  AudioMixer& mixer_;
  std::uint32_t device_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  bool subsystem_ = false;
};

}  // namespace sprout::engine
