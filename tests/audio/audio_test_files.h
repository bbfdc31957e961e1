// Real sound files for the audio and resource tests, written with libsndfile: WAV (16-bit PCM)
// and OGG Vorbis tones of a given length.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>

namespace sprout::test {

enum class SoundFormat { Wav, Ogg };

// Writes a mono sine tone of `seconds` at `rate` Hz to `path` (making its folder); false when
// libsndfile refuses.
inline bool write_tone(const std::string& path, double seconds, SoundFormat format = SoundFormat::Wav,
                       int rate = 8000) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format == SoundFormat::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const auto frames = static_cast<size_t>(seconds * rate + 0.5);
  std::vector<float> pcm(frames);
  for (size_t i = 0; i < frames; ++i) pcm[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate));
  bool ok = sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
  return sf_close(f) == 0 && ok;
}

}  // namespace sprout::test
