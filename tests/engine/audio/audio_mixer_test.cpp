// Mixed output: gains, global pause, summing and clamping, resampling, channel layouts, clip
// ends inside a buffer, and sources changing while another thread mixes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "tests/engine/audio/audio_test_clips.h"

namespace sprout::engine {
namespace {

using test::constant_clip;
using test::ramp_clip;

std::vector<float> mix(AudioMixer& mixer, int frames, int channels, int rate) {
  std::vector<float> out(static_cast<size_t>(frames * channels), 99.0f);  // must be overwritten
  mixer.mix(out.data(), frames, channels, rate);
  return out;
}

void expect_all(const std::vector<float>& out, float value, const char* label) {
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], value, 1e-6f) << label << " at " << i;
}

// Catches master or source volume applied wrongly (missing, added instead of multiplied) and
// a mixer that leaves stale data in the buffer.
TEST(AudioMixer, VolumesMultiply) {
  struct Case {
    const char* label;
    float source_volume, master, expected;
  };
  const Case cases[] = {
      {"full", 1.0f, 1.0f, 0.5f},
      {"source_half", 0.5f, 1.0f, 0.25f},
      {"master_half", 1.0f, 0.5f, 0.25f},
      {"both_half", 0.5f, 0.5f, 0.125f},
      {"master_zero", 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    AudioSource source(mixer);
    source.set_clip(constant_clip({0.5f}, 1000, 1.0));
    source.set_volume(c.source_volume);
    mixer.set_volume(c.master);
    source.play();
    expect_all(mix(mixer, 100, 2, 1000), c.expected, c.label);
    // Silent or not, the source's time moved by the mixed length.
    EXPECT_NEAR(source.time(), 0.1, 1e-9) << c.label;
  }
}

// Catches a global pause that still outputs sound or still advances sources, and one that
// loses the position when lifted.
TEST(AudioMixer, GlobalPauseSilencesAndHolds) {
  AudioMixer mixer;
  AudioSource source(mixer);
  source.set_clip(ramp_clip(1000, 1000, 0.001f));
  source.play();
  mix(mixer, 100, 1, 1000);
  mixer.set_paused(true);
  expect_all(mix(mixer, 100, 1, 1000), 0.0f, "paused");
  EXPECT_NEAR(source.time(), 0.1, 1e-9);
  mixer.set_paused(false);
  std::vector<float> out = mix(mixer, 10, 1, 1000);
  EXPECT_NEAR(out[0], 0.100f, 1e-6f);  // frame 100 of the ramp: carries on where it was
}

// Catches sources overwriting each other instead of summing, and missing output clamping.
TEST(AudioMixer, SourcesSumAndClamp) {
  AudioMixer mixer;
  AudioSource a(mixer);
  AudioSource b(mixer);
  a.set_clip(constant_clip({0.25f}, 1000, 1.0));
  b.set_clip(constant_clip({0.5f}, 1000, 1.0));
  a.play();
  b.play();
  expect_all(mix(mixer, 50, 2, 1000), 0.75f, "sum");
  AudioSource c(mixer);
  c.set_clip(constant_clip({0.75f}, 1000, 1.0));
  c.play();
  expect_all(mix(mixer, 50, 2, 1000), 1.0f, "clamped");
  b.stop();
  c.stop();
  expect_all(mix(mixer, 50, 2, 1000), 0.25f, "after stop");
}

// Catches resampling that steps at the wrong ratio or skips interpolation: a 1 kHz ramp played
// at 2 kHz must yield the midpoints and move time by output frames / output rate.
TEST(AudioMixer, ResamplesLinearly) {
  AudioMixer mixer;
  AudioSource source(mixer);
  source.set_clip(ramp_clip(1000, 1000, 0.001f));
  source.play();
  std::vector<float> up = mix(mixer, 8, 1, 2000);
  for (size_t i = 0; i < up.size(); ++i) EXPECT_NEAR(up[i], 0.0005f * static_cast<float>(i), 1e-6f) << i;
  EXPECT_NEAR(source.time(), 0.004, 1e-9);

  source.stop();
  source.set_pitch(2.0f);  // pitch doubles the step: every other frame at the clip's own rate
  source.play();
  std::vector<float> fast = mix(mixer, 4, 1, 1000);
  for (size_t i = 0; i < fast.size(); ++i) EXPECT_NEAR(fast[i], 0.002f * static_cast<float>(i), 1e-6f) << i;
}

// Catches channel layouts mapped wrongly: swapped stereo, mono only in the left channel,
// stereo folded to mono by taking one side.
TEST(AudioMixer, MapsChannelLayouts) {
  struct Case {
    const char* label;
    std::vector<float> clip_channels;
    int out_channels;
    std::vector<float> expected_frame;
  };
  const Case cases[] = {
      {"stereo_to_stereo", {0.2f, 0.6f}, 2, {0.2f, 0.6f}},
      {"mono_to_stereo", {0.3f}, 2, {0.3f, 0.3f}},
      {"stereo_to_mono", {0.2f, 0.6f}, 1, {0.4f}},
      {"stereo_to_quad", {0.2f, 0.6f}, 4, {0.2f, 0.6f, 0.2f, 0.6f}},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    AudioSource source(mixer);
    source.set_clip(constant_clip(c.clip_channels, 1000, 1.0));
    source.play();
    std::vector<float> out = mix(mixer, 20, c.out_channels, 1000);
    for (size_t f = 0; f < 20; ++f)
      for (size_t ch = 0; ch < c.expected_frame.size(); ++ch)
        ASSERT_NEAR(out[f * c.expected_frame.size() + ch], c.expected_frame[ch], 1e-6f)
            << c.label << " frame " << f << " channel " << ch;
  }
}

// Catches a clip end inside a buffer that repeats the last sample, reads past the clip, or
// fails to end the source; and a looping clip that does not restart at frame 0.
TEST(AudioMixer, ClipEndsInsideBuffer) {
  AudioMixer mixer;
  AudioSource once(mixer);
  once.set_clip(ramp_clip(10, 1000, 0.1f));
  once.play();
  std::vector<float> out = mix(mixer, 16, 1, 1000);
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[i], 0.1f * static_cast<float>(i), 1e-6f) << i;
  for (size_t i = 10; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  EXPECT_FALSE(once.is_playing());

  AudioSource looped(mixer);
  looped.set_clip(ramp_clip(10, 1000, 0.01f));
  looped.set_loop(true);
  looped.play();
  out = mix(mixer, 25, 1, 1000);
  for (size_t i = 0; i < 25; ++i) EXPECT_NEAR(out[i], 0.01f * static_cast<float>(i % 10), 1e-6f) << i;
  EXPECT_TRUE(looped.is_playing());
  EXPECT_NEAR(looped.time(), 0.005, 1e-9);
}

// Catches degenerate buffer arguments reaching the sources (division by a zero rate, writes
// through a null buffer).
TEST(AudioMixer, DegenerateArgumentsAreSafe) {
  AudioMixer mixer;
  AudioSource source(mixer);
  source.set_clip(constant_clip({0.5f}, 1000, 1.0));
  source.play();
  mixer.mix(nullptr, 10, 2, 48000);
  std::vector<float> out(4, 1.0f);
  mixer.mix(out.data(), 2, 2, 0);
  expect_all(out, 0.0f, "zero rate");
  mixer.mix(out.data(), 0, 2, 48000);
  mixer.advance(-1.0);
  mixer.advance(std::nan(""));
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
}

// Catches missing locking between the audio thread and the main thread: sources created,
// changed and destroyed while another thread mixes (the sanitizer build reports the misuse).
TEST(AudioMixer, MainThreadChangesWhileMixing) {
  AudioMixer mixer;
  auto clip = constant_clip({0.1f, 0.1f}, 8000, 0.05);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> out(256 * 2);
    // Bounded: stops when the main thread is done or after a fixed number of buffers.
    for (int i = 0; i < 200000 && !done.load(); ++i) {
      mixer.mix(out.data(), 256, 2, 44100);
      for (float v : out) ASSERT_LE(v, 1.0f);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    auto source = std::make_unique<AudioSource>(mixer);
    source->set_clip(clip);
    source->set_loop(i % 2 == 0);
    source->play();
    source->set_time(0.01);
    (void)source->is_playing();
    if (i % 3 == 0) source->set_clip(clip);
    mixer.set_volume(static_cast<float>(i % 10) / 10.0f);
  }
  done = true;
  audio.join();
  EXPECT_EQ(mixer.source_count(), 0u);
}

}  // namespace
}  // namespace sprout::engine
