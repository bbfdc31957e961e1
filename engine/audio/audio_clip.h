// Audio clips: decoded sound held as interleaved float PCM at its own channel count and rate.
// A clip is immutable once built (only its name may change), so the mixer thread reads its
// samples without taking any lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sprout::engine {

class AudioClip {
 public:
  /// Builds a clip from interleaved PCM (generated tones, test fixtures). `samples` holds
  /// frames * channels values; a trailing partial frame is dropped. `channels` and
  /// `frequency` below 1 are raised to 1.
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

  /// Decodes WAV, OGG Vorbis or any other container libsndfile reads from bytes in memory.
  /// Returns null on failure and, when `error` is given, a readable reason; never throws.
  /// Input with no decodable frames fails; a WAV cut short keeps the frames it has.
  static std::shared_ptr<AudioClip> decode(const void* data, std::size_t size, std::string name,
                                           std::string* error = nullptr);
  static std::shared_ptr<AudioClip> decode(std::span<const std::uint8_t> bytes, std::string name,
                                           std::string* error = nullptr) {
    return decode(bytes.data(), bytes.size(), std::move(name), error);
  }

  const std::string& name() const { return name_; }
  /// Main thread only; the mixer never reads the name.
  void set_name(std::string name) { name_ = std::move(name); }

  /// Length in seconds: samples() / frequency().
  double length() const;
  /// Number of sample frames (per channel), as a clip's sample count is usually given.
  std::size_t samples() const { return frames_; }
  int channels() const { return channels_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  /// Interleaved PCM, samples() * channels() values.
  const std::vector<float>& data() const { return data_; }

 private:
  std::string name_;
  std::vector<float> data_;
  std::size_t frames_ = 0;
  int channels_ = 1;
  int frequency_ = 1;
};

}  // namespace sprout::engine
