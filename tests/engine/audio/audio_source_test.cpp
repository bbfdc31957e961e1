// Source playback state driven by the mixer's clock (the silent path): ends, loops, pitch,
// pause, seeking and the lifetime link between sources and the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_backend.h"
#include "tests/engine/audio/audio_test_clips.h"

namespace sprout::engine {
namespace {

using test::constant_clip;

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioMixer mixer;
  SilentAudioBackend backend{mixer};
  AudioSource source{mixer};
  std::shared_ptr<AudioClip> one_second = constant_clip({0.5f}, 1000, 1.0);
};

// Catches a silent backend that does not move time, or a non-looping source that keeps
// playing (or keeps its position) past the end of its clip.
TEST_F(AudioSourceTest, NonLoopingSourceEndsAtClipEnd) {
  source.set_clip(one_second);
  source.play();
  backend.update(0.4);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.4, 1e-9);
  backend.update(0.5);
  EXPECT_TRUE(source.is_playing());
  backend.update(0.2);
  EXPECT_FALSE(source.is_playing());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  // A finished source plays again from the start.
  source.play();
  backend.update(0.1);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.1, 1e-9);
}

// Catches looping sources that stop at the end or wrap to the wrong place, including a step
// longer than several whole clips.
TEST_F(AudioSourceTest, LoopingSourceWraps) {
  source.set_clip(one_second);
  source.set_loop(true);
  source.play();
  backend.update(1.25);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.25, 1e-9);
  backend.update(3.5);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.75, 1e-9);
  // Turning loop off while playing lets it run out at the next end.
  source.set_loop(false);
  backend.update(0.3);
  EXPECT_FALSE(source.is_playing());
}

// Catches pitch being ignored by the clock (a pitched-up effect would outlive its sound).
TEST_F(AudioSourceTest, PitchScalesTime) {
  source.set_clip(one_second);
  source.set_pitch(2.0f);
  source.play();
  backend.update(0.25);
  EXPECT_NEAR(source.time(), 0.5, 1e-6);
  backend.update(0.26);
  EXPECT_FALSE(source.is_playing());
}

// Catches wrong transitions between play, pause, unpause and stop, and seeking that is lost or
// not clamped.
TEST_F(AudioSourceTest, TransportAndSeeking) {
  source.set_clip(one_second);

  source.set_time(0.6);
  EXPECT_NEAR(source.time(), 0.6, 1e-9);
  source.play();  // from a stopped source: starts where it was put
  backend.update(0.1);
  EXPECT_NEAR(source.time(), 0.7, 1e-9);

  source.pause();
  EXPECT_FALSE(source.is_playing());
  EXPECT_TRUE(source.is_paused());
  backend.update(0.5);
  EXPECT_NEAR(source.time(), 0.7, 1e-9);
  source.unpause();
  EXPECT_TRUE(source.is_playing());
  backend.update(0.1);
  EXPECT_NEAR(source.time(), 0.8, 1e-9);

  source.play();  // while playing: restarts
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  EXPECT_TRUE(source.is_playing());

  source.set_time(0.3);  // seeking while playing
  backend.update(0.1);
  EXPECT_NEAR(source.time(), 0.4, 1e-9);

  source.stop();
  EXPECT_FALSE(source.is_playing());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  backend.update(0.2);
  EXPECT_DOUBLE_EQ(source.time(), 0.0);

  source.set_time(-1.0);
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  source.set_time(9.0);
  EXPECT_DOUBLE_EQ(source.time(), 1.0);
}

// Catches a clip-less source that claims to play forever, and a clip change that keeps the old
// position or playing state.
TEST_F(AudioSourceTest, ClipChangesStopPlayback) {
  source.play();
  EXPECT_FALSE(source.is_playing());
  source.set_time(0.5);
  EXPECT_DOUBLE_EQ(source.time(), 0.0);

  source.set_clip(one_second);
  source.play();
  backend.update(0.5);
  source.set_clip(constant_clip({0.1f}, 500, 2.0));
  EXPECT_FALSE(source.is_playing());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  source.set_clip(nullptr);
  EXPECT_EQ(source.clip(), nullptr);
}

// Catches the global pause letting time run (or clearing the sources' playing state).
TEST_F(AudioSourceTest, GlobalPauseHoldsTime) {
  source.set_clip(one_second);
  source.play();
  backend.update(0.2);
  mixer.set_paused(true);
  backend.update(5.0);
  EXPECT_TRUE(source.is_playing());
  EXPECT_NEAR(source.time(), 0.2, 1e-9);
  mixer.set_paused(false);
  backend.update(0.2);
  EXPECT_NEAR(source.time(), 0.4, 1e-9);
}

// Catches out-of-range volume and pitch reaching the mixer (NaN would poison the whole mix).
TEST_F(AudioSourceTest, SettingsAreClamped) {
  struct Case {
    float in, volume, pitch;
  };
  for (Case c : {Case{-1.0f, 0.0f, 0.0f}, Case{0.5f, 0.5f, 0.5f}, Case{2.0f, 1.0f, 2.0f},
                 Case{10.0f, 1.0f, 3.0f}, Case{std::nanf(""), 0.0f, 1.0f}}) {
    source.set_volume(c.in);
    source.set_pitch(c.in);
    EXPECT_FLOAT_EQ(source.volume(), c.volume) << c.in;
    EXPECT_FLOAT_EQ(source.pitch(), c.pitch) << c.in;
  }
  mixer.set_volume(4.0f);
  EXPECT_FLOAT_EQ(mixer.volume(), 1.0f);
  mixer.set_volume(-4.0f);
  EXPECT_FLOAT_EQ(mixer.volume(), 0.0f);
}

// Catches a mixer that keeps a destroyed source (use after free on the next step) or a source
// that touches a mixer destroyed before it.
TEST(AudioSourceLifetime, RegistrationFollowsLifetimes) {
  auto clip = constant_clip({0.5f}, 1000, 1.0);
  auto mixer = std::make_unique<AudioMixer>();
  {
    AudioSource a(*mixer);
    AudioSource b(*mixer);
    EXPECT_EQ(mixer->source_count(), 2u);
    a.set_clip(clip);
    a.play();
  }
  EXPECT_EQ(mixer->source_count(), 0u);
  mixer->advance(0.1);

  auto survivor = std::make_unique<AudioSource>(*mixer);
  survivor->set_clip(clip);
  survivor->play();
  mixer->advance(0.1);
  mixer.reset();
  // Still usable, but time no longer moves.
  EXPECT_TRUE(survivor->is_playing());
  EXPECT_NEAR(survivor->time(), 0.1, 1e-9);
  survivor->stop();
  survivor.reset();
}

}  // namespace
}  // namespace sprout::engine
