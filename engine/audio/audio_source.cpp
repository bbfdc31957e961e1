// Every accessor takes the mixer's lock because the audio thread moves position_ and may end
// playback at any time. The position is kept in clip frames rather than seconds so that
// resampling steps by an exact ratio and looping wraps on a frame boundary.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace sprout::engine {
namespace {

// NaN has to be caught first: its comparisons are all false, so std::clamp would hand it straight
// back and it would spread into the mix.
float clamp_or(float value, float lo, float hi, float fallback) {
  if (std::isnan(value)) return fallback;
  return std::clamp(value, lo, hi);
}

}  // namespace

AudioSource::AudioSource(AudioMixer& mixer) : mixer_(&mixer) { mixer.attach(this); }

AudioSource::~AudioSource() {
  if (mixer_) mixer_->detach(this);
}

// Without a mixer the returned lock owns no mutex, so callers need no branch. The mutex is not
// recursive, so code that already holds it must stay with the _locked methods.
std::unique_lock<std::mutex> AudioSource::guard() const {
  return mixer_ ? std::unique_lock<std::mutex>(mixer_->mutex_) : std::unique_lock<std::mutex>();
}

std::shared_ptr<AudioClip> AudioSource::clip() const {
  auto lock = guard();
  return clip_;
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
  std::shared_ptr<AudioClip> old;
  {
    auto lock = guard();
    old = std::move(clip_);
    clip_ = std::move(clip);
    playing_ = false;
    paused_ = false;
    // The old position counted frames of the old clip, whose rate and length need not match the
    // new one's.
    position_ = 0.0;
  }
  // `old` is released here, outside the lock.
}

bool AudioSource::loop() const {
  auto lock = guard();
  return loop_;
}

void AudioSource::set_loop(bool loop) {
  auto lock = guard();
  loop_ = loop;
}

float AudioSource::volume() const {
  auto lock = guard();
  return volume_;
}

void AudioSource::set_volume(float volume) {
  auto lock = guard();
  volume_ = clamp_or(volume, 0.0f, 1.0f, 0.0f);
}

float AudioSource::pitch() const {
  auto lock = guard();
  return pitch_;
}

void AudioSource::set_pitch(float pitch) {
  auto lock = guard();
  pitch_ = clamp_or(pitch, 0.0f, 3.0f, 1.0f);
}

void AudioSource::play() {
  auto lock = guard();
  if (!clip_) return;
  // playing_ stays true while paused, so a paused source restarts too; only a stopped one keeps
  // the position set_time() gave it.
  if (playing_) position_ = 0.0;
  playing_ = true;
  paused_ = false;
}

void AudioSource::stop() {
  auto lock = guard();
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
}

void AudioSource::pause() {
  auto lock = guard();
  if (playing_) paused_ = true;
}

void AudioSource::unpause() {
  auto lock = guard();
  paused_ = false;
}

bool AudioSource::is_playing() const {
  auto lock = guard();
  return playing_ && !paused_;
}

bool AudioSource::is_paused() const {
  auto lock = guard();
  return playing_ && paused_;
}

double AudioSource::time() const {
  auto lock = guard();
  if (!clip_) return 0.0;
  return position_ / static_cast<double>(clip_->frequency());
}

void AudioSource::set_time(double seconds) {
  auto lock = guard();
  if (!clip_) return;
  if (std::isnan(seconds)) seconds = 0.0;
  double frames = seconds * static_cast<double>(clip_->frequency());
  // The end itself is allowed: mix_locked() then finishes at its first frame, or wraps to 0 when
  // looping. At 44100 Hz, 0.5 s becomes frame 22050.
  position_ = std::clamp(frames, 0.0, static_cast<double>(clip_->samples()));
}

void AudioSource::finish_locked() {
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
}

// Moves the clock without producing sound. At pitch 2, half a second of a 44100 Hz clip is 44100
// frames.
void AudioSource::advance_locked(double seconds) {
  if (!playing_ || paused_ || !clip_) return;
  const auto length = static_cast<double>(clip_->samples());
  // An empty clip must end here, because fmod by 0 would make the position NaN.
  if (length <= 0.0) return finish_locked();
  position_ += seconds * static_cast<double>(clip_->frequency()) * static_cast<double>(pitch_);
  if (position_ < length) return;
  // fmod rather than one subtraction, as a long step can pass the end several times: position 2500
  // in a 1000-frame loop becomes 500.
  if (loop_)
    position_ = std::fmod(position_, length);
  else
    finish_locked();
}

// Adds to `out` instead of overwriting it, so sources can share one buffer; the caller must have
// given it a starting value. Frames after the end of a clip are left untouched.
void AudioSource::mix_locked(float* out, int frames, int channels, int rate, float gain) {
  if (!playing_ || paused_ || !clip_) return;
  const float g = gain * volume_;
  if (g <= 0.0f) {
    // Silent either way: only the clock has to move.
    advance_locked(static_cast<double>(frames) / static_cast<double>(rate));
    return;
  }

  const std::vector<float>& pcm = clip_->data();
  const size_t count = clip_->samples();
  const auto length = static_cast<double>(count);
  if (count == 0) return finish_locked();
  const auto cc = static_cast<size_t>(clip_->channels());
  const auto oc = static_cast<size_t>(channels);
  // Clip frames per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz gives 0.5, so position
  // 10.5 blends frames 10 and 11 equally.
  const double step = static_cast<double>(clip_->frequency()) * static_cast<double>(pitch_) /
                      static_cast<double>(rate);

  for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
    if (position_ >= length) {
      if (!loop_) return finish_locked();
      position_ = std::fmod(position_, length);
    }
    const auto i0 = static_cast<size_t>(position_);
    const auto t = static_cast<float>(position_ - static_cast<double>(i0));
    // The frame after the last is the first again when looping; otherwise hold the last one.
    size_t i1 = i0 + 1;
    if (i1 >= count) i1 = loop_ ? 0 : count - 1;
    const float* a = &pcm[i0 * cc];
    const float* b = &pcm[i1 * cc];
    float* dst = out + f * oc;

    if (cc == 1) {
      const float s = (a[0] + (b[0] - a[0]) * t) * g;
      for (size_t c = 0; c < oc; ++c) dst[c] += s;
    } else if (oc == 1) {
      // Down to mono the channels are averaged, so a stereo frame of 0.8 and 0.4 gives 0.6 before
      // gain.
      float sum = 0.0f;
      for (size_t c = 0; c < cc; ++c) sum += a[c] + (b[c] - a[c]) * t;
      dst[0] += sum / static_cast<float>(cc) * g;
    } else {
      // Matching layouts map one to one; anything else repeats the clip's channels in turn.
      for (size_t c = 0; c < oc; ++c) {
        const size_t k = c % cc;
        dst[c] += (a[k] + (b[k] - a[k]) * t) * g;
      }
    }
    position_ += step;
  }
  // Ends a clip within the call that used it up, so is_playing() is already false before the next
  // buffer.
  if (position_ >= length) {
    if (loop_)
      position_ = std::fmod(position_, length);
    else
      finish_locked();
  }
}

}  // namespace sprout::engine
