// Clip decoding: WAV and OGG written in memory with libsndfile and read back, and inputs that
// must fail cleanly instead of crashing or yielding an empty clip.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sprout::engine {
namespace {

using namespace std::string_view_literals;

// A growable in-memory file for libsndfile's writer.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t mf_length(void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); }
sf_count_t mf_seek(sf_count_t off, int whence, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
  m->pos = base + off;
  return m->pos;
}
sf_count_t mf_read(void* p, sf_count_t n, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  auto size = static_cast<sf_count_t>(m->bytes.size());
  if (m->pos >= size) return 0;
  n = std::min(n, size - m->pos);
  std::memcpy(p, m->bytes.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t mf_write(const void* p, sf_count_t n, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  auto end = static_cast<size_t>(m->pos + n);
  if (end > m->bytes.size()) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->pos, p, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t mf_tell(void* u) { return static_cast<MemoryFile*>(u)->pos; }

// Encodes interleaved PCM into a file image of the given libsndfile format.
std::vector<std::uint8_t> encode(const std::vector<float>& pcm, int channels, int rate, int format) {
  MemoryFile file;
  SF_VIRTUAL_IO io{mf_length, mf_seek, mf_read, mf_write, mf_tell};
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  if (!sf) return {};
  sf_writef_float(sf, pcm.data(), static_cast<sf_count_t>(pcm.size() / static_cast<size_t>(channels)));
  sf_close(sf);
  return file.bytes;
}

// A quiet sine per channel, each channel at its own pitch so a swapped or merged channel shows.
std::vector<float> tone(int channels, int rate, size_t frames) {
  std::vector<float> pcm(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      pcm[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(
          0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * (c + 1) * static_cast<double>(f) / rate));
  return pcm;
}

struct DecodeCase {
  const char* label;
  int format;
  int channels;
  int rate;
  float tolerance;  // lossy formats only come close
};

class AudioClipDecode : public ::testing::TestWithParam<DecodeCase> {};

// Catches decoders that lose the channel count or rate, mis-scale integer samples, reorder
// channels or drop frames, for both PCM WAV and compressed OGG.
TEST_P(AudioClipDecode, KeepsFormatAndSamples) {
  const DecodeCase& c = GetParam();
  const size_t frames = static_cast<size_t>(c.rate) / 4;  // a quarter second
  std::vector<float> pcm = tone(c.channels, c.rate, frames);
  std::vector<std::uint8_t> bytes = encode(pcm, c.channels, c.rate, c.format);
  ASSERT_FALSE(bytes.empty());

  std::string error;
  auto clip = AudioClip::decode(bytes, "tone", &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->channels(), c.channels);
  EXPECT_EQ(clip->frequency(), c.rate);
  ASSERT_EQ(clip->samples(), frames);
  EXPECT_NEAR(clip->length(), static_cast<double>(frames) / c.rate, 1e-12);
  ASSERT_EQ(clip->data().size(), pcm.size());

  double worst = 0.0;
  for (size_t i = 0; i < pcm.size(); ++i)
    worst = std::max(worst, static_cast<double>(std::fabs(clip->data()[i] - pcm[i])));
  EXPECT_LT(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    AudioFormats, AudioClipDecode,
    ::testing::Values(DecodeCase{"wav16_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 1e-4f},
                      DecodeCase{"wav_float_mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 1e-6f},
                      DecodeCase{"ogg_stereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, 0.05f},
                      DecodeCase{"ogg_mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 16000, 0.05f}),
    [](const auto& info) { return std::string(info.param.label); });

std::vector<std::uint8_t> text_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Catches decoders that crash, read past the buffer or hand back an empty clip for input that
// is not sound: each must give null and a reason naming the clip.
TEST(AudioClip, BadBytesFailWithReason) {
  std::vector<std::uint8_t> wav = encode(tone(1, 8000, 800), 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<std::uint8_t> empty_wav = encode({}, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<std::uint8_t> ogg = encode(tone(1, 8000, 800), 1, 8000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);

  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", text_bytes("this is not a sound file at all, just some words")},
      {"riff_garbage", text_bytes("RIFF\x24\x08\x00\x00WAVEfmt garbage garbage garbage garbage"sv)},
      {"wav_header_cut", {wav.begin(), wav.begin() + 20}},
      {"wav_no_frames", empty_wav},
      {"ogg_cut", {ogg.begin(), ogg.begin() + 30}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto clip = AudioClip::decode(c.bytes, "bad_clip", &error);
    EXPECT_EQ(clip, nullptr) << c.label;
    EXPECT_NE(error.find("bad_clip"), std::string::npos) << c.label << ": " << error;
  }
  // No error slot given must still be safe.
  EXPECT_EQ(AudioClip::decode(nullptr, 0, "none"), nullptr);
}

// Catches a decoder that trusts the header's frame count for a file cut short (padding the
// clip with garbage or silence it does not have) instead of keeping just the frames present.
TEST(AudioClip, TruncatedWavKeepsFramesPresent) {
  std::vector<float> pcm = tone(1, 8000, 800);
  std::vector<std::uint8_t> wav = encode(pcm, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const size_t header = wav.size() - 800 * 2;
  wav.resize(header + 300 * 2 + 1);  // 300 whole frames and half of the next
  std::string error;
  auto clip = AudioClip::decode(wav, "cut", &error);
  ASSERT_NE(clip, nullptr) << error;
  ASSERT_EQ(clip->samples(), 300u);
  for (size_t i = 0; i < 300; ++i) ASSERT_NEAR(clip->data()[i], pcm[i], 1e-4f) << i;
}

// Catches raw-PCM clips that keep a partial trailing frame (which would read past a frame when
// mixing) or accept a zero channel count or rate (division by zero in length and mixing).
TEST(AudioClip, RawPcmIsNormalised) {
  AudioClip stereo("gen", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 2, 10);
  EXPECT_EQ(stereo.samples(), 2u);
  EXPECT_EQ(stereo.data().size(), 4u);
  EXPECT_DOUBLE_EQ(stereo.length(), 0.2);

  AudioClip odd("odd", {0.5f, 0.5f}, 0, 0);
  EXPECT_EQ(odd.channels(), 1);
  EXPECT_EQ(odd.frequency(), 1);
  EXPECT_DOUBLE_EQ(odd.length(), 2.0);

  odd.set_name("renamed");
  EXPECT_EQ(odd.name(), "renamed");
}

}  // namespace
}  // namespace sprout::engine
