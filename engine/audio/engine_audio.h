// The audio output of one engine: an AudioDevice made on first use and moved on by a frame hook
// at the end of every frame with the frame's unscaled time, so that playback keeps real time
// whatever the time scale. Silent unless a real device was asked for before first use; the
// device kind is fixed once made, since every source stays registered with its mixer for life.
#pragma once

#include <memory>

namespace sprout::engine {

class AudioDevice;
class AudioMixer;
class Engine;

class EngineAudio {
 public:
  /// The engine's audio, made with the silent device if the engine has none yet.
  static EngineAudio& of(Engine& engine);
  /// of(Engine::current()).
  static EngineAudio& current();
  /// Makes the engine's audio with the SDL device when `want_real` (falling back to the silent
  /// one, with a warning, when SDL audio cannot start). When the engine already has its audio
  /// that one is returned unchanged, with a warning if it differs from what was asked.
  static EngineAudio& open(Engine& engine, bool want_real);

  explicit EngineAudio(bool want_real);
  ~EngineAudio();
  EngineAudio(const EngineAudio&) = delete;
  EngineAudio& operator=(const EngineAudio&) = delete;

  AudioDevice& device() { return *device_; }
  /// The master volume and the global pause live here.
  AudioMixer& mixer();
  bool is_real() const;

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace sprout::engine
