// The one lock of the audio layer lives here. Sources take it from their own accessors, the
// audio thread takes it for a whole mix() call; nothing inside it calls out of the audio layer,
// so it cannot be taken twice or in a different order.
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace sprout::engine {

AudioMixer::~AudioMixer() {
  std::lock_guard lock(mutex_);
  for (AudioSource* source : sources_) source->mixer_ = nullptr;
  sources_.clear();
}

void AudioMixer::attach(AudioSource* source) {
  std::lock_guard lock(mutex_);
  sources_.push_back(source);
}

void AudioMixer::detach(AudioSource* source) {
  std::lock_guard lock(mutex_);
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it != sources_.end()) sources_.erase(it);
}

float AudioMixer::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void AudioMixer::set_volume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

bool AudioMixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void AudioMixer::set_paused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

std::size_t AudioMixer::source_count() const {
  std::lock_guard lock(mutex_);
  return sources_.size();
}

void AudioMixer::advance(double seconds) {
  if (!(seconds > 0.0)) return;
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (AudioSource* source : sources_) source->advance_locked(seconds);
}

void AudioMixer::mix(float* out, int frames, int channels, int rate) {
  if (!out || frames <= 0 || channels <= 0) return;
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  std::fill(out, out + n, 0.0f);
  if (rate <= 0) return;

  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (AudioSource* source : sources_) source->mix_locked(out, frames, channels, rate, volume_);
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace sprout::engine
