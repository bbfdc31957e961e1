// Generated clips for the audio tests: constants and ramps whose mixed values are easy to
// predict by hand.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sprout::engine::test {

// `seconds` of one constant value per channel at `rate` Hz.
inline std::shared_ptr<AudioClip> constant_clip(std::vector<float> per_channel, int rate,
                                                double seconds) {
  const auto frames = static_cast<size_t>(seconds * rate + 0.5);
  std::vector<float> pcm;
  pcm.reserve(frames * per_channel.size());
  for (size_t f = 0; f < frames; ++f) pcm.insert(pcm.end(), per_channel.begin(), per_channel.end());
  return std::make_shared<AudioClip>("constant", std::move(pcm), static_cast<int>(per_channel.size()),
                                     rate);
}

// Mono clip whose frame i holds i * step.
inline std::shared_ptr<AudioClip> ramp_clip(size_t frames, int rate, float step) {
  std::vector<float> pcm(frames);
  for (size_t i = 0; i < frames; ++i) pcm[i] = static_cast<float>(i) * step;
  return std::make_shared<AudioClip>("ramp", std::move(pcm), 1, rate);
}

}  // namespace sprout::engine::test
