// The mixer: every live source, the master volume and the global pause, behind the one lock
// the audio layer has. The main thread changes sources; a backend's audio thread calls mix()
// (or the frame loop calls advance() when there is no device), both under that lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace sprout::engine {

class AudioSource;

class AudioMixer {
 public:
  AudioMixer() = default;
  /// Detaches sources that are still alive. A backend calling mix() must be stopped first.
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Master volume applied to every source, clamped to [0, 1]. At 0 sources still play (and
  /// their time moves); they are only silent.
  float volume() const;
  void set_volume(float volume);

  /// Global pause: nothing is heard and no source's time moves while set. Sources keep their
  /// playing state and carry on from the same place when it is cleared.
  bool paused() const;
  void set_paused(bool paused);

  /// Moves every playing source on by `seconds` of real time (scaled by its pitch) without
  /// producing sound, stopping non-looping sources that reach their end and wrapping looping
  /// ones. The silent backend calls this once per frame.
  void advance(double seconds);

  /// Writes `frames` interleaved frames of `channels` channels at `rate` Hz into `out`,
  /// replacing what was there: the sum of all playing sources, resampled linearly, scaled by
  /// their volume and the master volume, clamped to [-1, 1]. Moves the sources on as advance()
  /// does. Called from a backend's audio thread.
  void mix(float* out, int frames, int channels, int rate);

  /// Number of live sources registered with this mixer.
  std::size_t source_count() const;

 private:
  friend class AudioSource;

  void attach(AudioSource* source);
  void detach(AudioSource* source);

  mutable std::mutex mutex_;
  std::vector<AudioSource*> sources_;
  float volume_ = 1.0f;
  bool paused_ = false;
};

}  // namespace sprout::engine
