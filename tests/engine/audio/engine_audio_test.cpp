// The engine-owned audio device and the audio source component: time moving from the frame
// loop, the source's life bound to its component, play-on-awake and stop-on-disable.
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source_component.h"
#include "engine/audio/engine_audio.h"
#include "engine/audio/one_shot_audio.h"
#include "engine/core/game_object.h"
#include "tests/engine/audio/audio_test_clips.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using EngineAudioTest = sprout::test::EngineTest;

// Catches a device that is not advanced by the frame loop, or one advanced by scaled time
// (a paused game would then freeze its sounds).
TEST_F(EngineAudioTest, PlaybackFollowsUnscaledFrameTime) {
  auto* go = GameObject::create("speaker");
  auto* src = go->add_component<AudioSourceComponent>();
  src->set_clip(test::constant_clip({0.1f}, 1000, 1.0));
  src->play();
  engine().time().time_scale = 0;
  run_frames(31);  // the first frame has no delta
  EXPECT_TRUE(src->is_playing());
  EXPECT_NEAR(src->time(), 0.5, 0.02);
  run_frames(40);
  EXPECT_FALSE(src->is_playing());
}

// Catches a one-shot sound that is not at its point, does not play, outlives its clip (an
// object left behind per tap) or ends early when the game is paused.
TEST_F(EngineAudioTest, OneShotAtAPointEndsWithItsClip) {
  EXPECT_EQ(OneShotAudio::play_clip_at_point(nullptr, {0, 0, 0}), nullptr);
  GameObject* go = OneShotAudio::play_clip_at_point(test::constant_clip({0.1f}, 1000, 0.5), {1, 2, -10}, 0.4f);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), OneShotAudio::kObjectName);
  EXPECT_EQ(go->transform().position(), glm::vec3(1, 2, -10));
  auto* src = go->get_component<AudioSourceComponent>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->is_playing());
  EXPECT_FLOAT_EQ(src->volume(), 0.4f);
  Ref<GameObject> ref(go);
  engine().time().time_scale = 0;
  run_frames(25);  // 0.4 s
  EXPECT_TRUE(ref);
  run_frames(10);
  EXPECT_FALSE(ref);
}

// Catches sources that outlive their component in the mixer (they would keep mixing after
// their object is gone) and a device that is not per engine.
TEST_F(EngineAudioTest, SourceLivesAndDiesWithItsComponent) {
  AudioMixer& mixer = EngineAudio::current().mixer();
  EXPECT_EQ(&mixer, &EngineAudio::of(engine()).mixer());
  EXPECT_FALSE(EngineAudio::current().is_real());
  auto* go = GameObject::create("speaker");
  go->add_component<AudioSourceComponent>();
  go->add_component<AudioSourceComponent>();
  EXPECT_EQ(mixer.source_count(), 2u);
  go->destroy();
  run_frames(1);
  EXPECT_EQ(mixer.source_count(), 0u);

  mixer.set_volume(0.25f);
  restart_engine();
  EXPECT_FLOAT_EQ(EngineAudio::current().mixer().volume(), 1.0f);
}

// Catches play-on-awake that ignores activation, and disabled sources that keep sounding.
TEST_F(EngineAudioTest, PlayOnAwakeAndStopOnDisable) {
  auto* go = GameObject::create("speaker");
  go->set_active(false);
  auto* src = go->add_component<AudioSourceComponent>();
  src->set_clip(test::constant_clip({0.1f}, 1000, 5.0));
  src->set_loop(true);
  EXPECT_FALSE(src->is_playing());
  go->set_active(true);
  EXPECT_TRUE(src->is_playing());
  go->set_active(false);
  EXPECT_FALSE(src->is_playing());

  auto* quiet = GameObject::create("quiet");
  quiet->set_active(false);
  auto* q = quiet->add_component<AudioSourceComponent>();
  q->set_play_on_awake(false);
  q->set_clip(test::constant_clip({0.1f}, 1000, 5.0));
  quiet->set_active(true);
  EXPECT_FALSE(q->is_playing());
}

// Catches a second open() that swaps the device under live sources.
TEST_F(EngineAudioTest, DeviceKindIsFixedOnceMade) {
  auto* go = GameObject::create("speaker");
  auto* src = go->add_component<AudioSourceComponent>();
  AudioMixer* before = &EngineAudio::current().mixer();
  EngineAudio& again = EngineAudio::open(engine(), true);
  EXPECT_EQ(&again.mixer(), before);
  EXPECT_FALSE(again.is_real());
  EXPECT_TRUE(log_->contains("silent device is already in use"));
  src->set_clip(test::constant_clip({0.1f}, 1000, 1.0));
  src->play();
  run_frames(2);
  EXPECT_GT(src->time(), 0.0);
}

}  // namespace
}  // namespace sprout::engine
