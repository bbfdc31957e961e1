// The audio source as a component: an AudioSource on its engine's mixer (EngineAudio), living
// and dying with the component. Play-on-awake starts the clip whenever the component becomes
// enabled and active; disabling or deactivating stops it.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace sprout::engine {

class AudioClip;
class AudioSource;

class AudioSourceComponent : public Component {
 public:
  /// Registers a source with the current engine's mixer.
  AudioSourceComponent();
  ~AudioSourceComponent() override;

  const char* type_name() const override { return "AudioSource"; }

  std::shared_ptr<AudioClip> clip() const;
  /// Replacing the clip stops playback and rewinds.
  void set_clip(std::shared_ptr<AudioClip> clip);
  bool loop() const;
  void set_loop(bool loop);
  /// 0..1.
  float volume() const;
  void set_volume(float volume);
  /// 0..3, 1 is normal speed.
  float pitch() const;
  void set_pitch(float pitch);
  /// Default true, as for a source added to an object.
  bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool play) { play_on_awake_ = play; }

  /// From the start (or from time() after set_time); nothing without a clip.
  void play();
  void stop();
  void pause();
  void unpause();
  bool is_playing() const;
  /// Play position in seconds.
  double time() const;
  void set_time(double seconds);

  AudioSource& source() { return *source_; }
  const AudioSource& source() const { return *source_; }

  void on_enable() override;
  void on_disable() override;

 private:
  std::unique_ptr<AudioSource> source_;
  bool play_on_awake_ = true;
};

}  // namespace sprout::engine
