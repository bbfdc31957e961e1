// AudioController: keyed clips indexed at creation, PlayOnce capped per key, Play as music and
// the warnings for unknown keys and missing clips.
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "engine/audio/audio_clip.h"
#include "tests/audio/audio_test_fixture.h"

namespace sprout {
namespace {

class AudioControllerTest : public test::AudioManagerTest {
 protected:
  // A controller prepared as content prepares one: its list filled before it wakes.
  AudioController* make_controller(std::vector<AudioController::AudioRec> audios) {
    auto* go = engine::GameObject::create("sounds");
    go->set_active(false);
    auto* c = go->add_component<AudioController>();
    c->audios = std::move(audios);
    go->set_active(true);
    return c;
  }
};

// Catches more copies of one key than the cap, a counter that never goes down (the key would
// fall silent for good), and other keys counted against it.
TEST_F(AudioControllerTest, PlayOnceIsCappedPerKey) {
  auto* c = make_controller({{"tap", clip(0.3, "tap")}, {"ding", clip(0.3, "ding")}});
  for (int i = 0; i < 4; ++i) c->PlayOnce("tap");
  c->PlayOnce("ding");
  EXPECT_EQ(c->PlayingCount("tap"), 3);
  size_t taps = 0;
  for (auto* go : children()) taps += go->name() == "tap";
  EXPECT_EQ(taps, 3u);
  EXPECT_EQ(c->PlayingCount("ding"), 1);
  engine().run_seconds(0.4);
  EXPECT_EQ(c->PlayingCount("tap"), 0);
  c->PlayOnce("tap");
  EXPECT_EQ(c->PlayingCount("tap"), 1);

  c->maxCountAtSameTime = 1;
  c->PlayOnce("ding", 0.1f);
  c->PlayOnce("ding", 0.1f);
  EXPECT_EQ(c->PlayingCount("ding"), 0);  // delayed: counted when they start
  engine().run_seconds(0.15);
  EXPECT_EQ(c->PlayingCount("ding"), 1);
}

// Catches the per-key counter kept up when the controller's object is deactivated while a
// copy sounds (its task stops before the count goes down): after three such interruptions the
// key would be silent for good.
TEST_F(AudioControllerTest, InterruptedPlayOnceReleasesItsCount) {
  auto* c = make_controller({{"tap", clip(0.5, "tap")}});
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    c->PlayOnce("tap");
    c->PlayOnce("tap", 0.1f);  // still waiting for its delay: never counted
    EXPECT_EQ(c->PlayingCount("tap"), 1);
    engine().run_seconds(0.05);
    c->game_object().set_active(false);
    EXPECT_EQ(c->PlayingCount("tap"), 0);
    c->game_object().set_active(true);
  }
  size_t before = children().size();
  c->PlayOnce("tap");
  EXPECT_EQ(c->PlayingCount("tap"), 1);
  EXPECT_EQ(children().size(), before + 1);
}

// Catches Play that does not go through the manager's music (no GUID, wrong loop or volume),
// Stop and StopAll that miss it, and a StopAll that takes the background music too.
TEST_F(AudioControllerTest, PlayStartsMusicAndStopsIt) {
  auto* c = make_controller({{"song", clip(5.0, "song")}});
  manager->PlayBgMusic(clip(5.0, "bg"));
  std::string g = c->Play("song", true);
  ASSERT_FALSE(g.empty());
  auto* s = manager->GetMusicByGUID(g);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->loop());
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  c->Stop(g);
  EXPECT_FALSE(manager->GetMusicByGUID(g));
  std::string g2 = c->Play("song");
  EXPECT_FALSE(manager->GetMusicByGUID(g2)->loop());
  c->StopAll();
  EXPECT_EQ(manager->MusicCount(), 0u);
  EXPECT_TRUE(manager->BgmAudioSource()->is_playing());
}

// Catches unknown keys and empty clips that play or pass without their warning, a duplicate
// key that is indexed past, and an Instance that outlives its controller.
TEST_F(AudioControllerTest, KeysWarningsAndInstance) {
  auto* c = make_controller({{"a", clip(0.2, "a")}, {"", clip(0.2, "unnamed")}, {"empty", nullptr},
                             {"a", clip(0.2, "again")}, {"after", clip(0.2, "after")}});
  EXPECT_EQ(AudioController::Instance(), c);
  EXPECT_TRUE(log_->contains("duplicate audio key \"a\""));
  c->PlayOnce("missing");
  EXPECT_TRUE(log_->contains("Audio Key:missing not found"));
  c->PlayOnce("empty");
  EXPECT_TRUE(log_->contains("Audio Clip For Key:empty is null"));
  EXPECT_EQ(c->Play("empty"), "");
  c->PlayOnce("after");
  EXPECT_TRUE(log_->contains("Audio Key:after not found"));
  c->PlayOnce("");
  EXPECT_TRUE(children().empty());
  c->PlayOnce("a");
  EXPECT_TRUE(child("a"));

  c->game_object().destroy();
  run_frames(1);
  EXPECT_EQ(AudioController::Instance(), nullptr);
}

}  // namespace
}  // namespace sprout
