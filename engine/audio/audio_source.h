// A playing voice: a clip plus loop, volume, pitch and a play position. A source registers
// itself with a mixer for its whole life; the mixer only ever holds a non-owning pointer, so
// whoever creates the source (a component, a test) owns it.
#pragma once

#include <memory>
#include <mutex>

namespace sprout::engine {

class AudioClip;
class AudioMixer;

class AudioSource {
 public:
  /// Registers with `mixer`. Create and destroy sources on the main thread. If the mixer goes
  /// away first the source stays usable but silent and its time no longer moves.
  explicit AudioSource(AudioMixer& mixer);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  std::shared_ptr<AudioClip> clip() const;
  /// Replacing the clip stops playback and rewinds to the start.
  void set_clip(std::shared_ptr<AudioClip> clip);

  bool loop() const;
  void set_loop(bool loop);

  /// Gain of this source, clamped to [0, 1].
  float volume() const;
  void set_volume(float volume);

  /// Playback speed factor, clamped to [0, 3]; 1 is normal speed. It changes time and pitch
  /// together, as a tape would.
  float pitch() const;
  void set_pitch(float pitch);

  /// Starts playing. From a stopped source this starts at time(): 0 after stop() or after the
  /// clip ended, or wherever set_time() put it. A playing or paused source restarts from 0.
  /// Without a clip nothing happens.
  void play();
  /// Stops and rewinds to 0.
  void stop();
  /// Holds the position; is_playing() turns false until unpause().
  void pause();
  void unpause();

  /// True while playing and not paused. Turns false by itself when a non-looping clip ends.
  /// The mixer's global pause does not change it.
  bool is_playing() const;
  bool is_paused() const;

  /// Play position in seconds within the clip.
  double time() const;
  /// Moves the play position; clamped to [0, clip length]. Ignored without a clip.
  void set_time(double seconds);

 private:
  friend class AudioMixer;

  // The mixer's lock, or no lock once the mixer is gone.
  std::unique_lock<std::mutex> guard() const;

  // Called by the mixer with its lock held.
  void advance_locked(double seconds);
  void mix_locked(float* out, int frames, int channels, int rate, float gain);
  void finish_locked();

  AudioMixer* mixer_;
  std::shared_ptr<AudioClip> clip_;
  double position_ = 0.0;  // in clip frames, fractional while resampling
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace sprout::engine
