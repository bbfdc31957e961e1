// The audio manager on the silent device: creation and the background channel, music tables by
// GUID and path with their clean-up at the physics step, sound effects that remove themselves,
// the master-volume rule, StopSoundEffect and StopAll.
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/engine_audio.h"
#include "tests/audio/audio_test_fixture.h"

namespace sprout {
namespace {

using engine::AudioSourceComponent;
using engine::GameObject;
using engine::Ref;

class AudioManagerCoreTest : public test::AudioManagerTest {};

// Catches a manager that is not named, has no background source (or one that loops off or
// plays on start), ignores a source already on its object, or survives as a second copy.
TEST_F(AudioManagerCoreTest, CreationSetsUpTheBackgroundChannel) {
  EXPECT_TRUE(AudioManager::IsInited());
  EXPECT_EQ(manager->game_object().name(), "[AudioManager]");
  AudioSourceComponent* bg = manager->BgmAudioSource();
  ASSERT_TRUE(bg);
  EXPECT_EQ(&bg->game_object(), &manager->game_object());
  EXPECT_TRUE(bg->loop());
  EXPECT_FALSE(bg->play_on_awake());
  manager->set_bgMusicVolume(0.4f);
  EXPECT_FLOAT_EQ(bg->volume(), 0.4f);

  auto* copy = GameObject::create("copy");
  copy->add_component<AudioManager>();
  run_frames(1);
  EXPECT_EQ(AudioManager::Instance(), manager);
  EXPECT_EQ(GameObject::find("copy"), nullptr);

  restart_engine();
  auto* go = GameObject::create("prepared");
  auto* prepared = go->add_component<AudioSourceComponent>();
  prepared->set_loop(false);
  auto* m = go->add_component<AudioManager>();
  EXPECT_EQ(m->BgmAudioSource(), prepared);
  EXPECT_FALSE(prepared->loop());
}

// Catches GUIDs that are not the 36-character lower-case form or that repeat.
TEST_F(AudioManagerCoreTest, GuidsAreFreshAndWellFormed) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string g = AudioManager::NewGuid();
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 200u);
}

// Catches music objects misnamed or misplaced, sources not set up as asked, and lookups by
// GUID or path that miss.
TEST_F(AudioManagerCoreTest, MusicByClipAndByPath) {
  EXPECT_EQ(manager->PlayMusic(std::shared_ptr<engine::AudioClip>()), "");
  manager->transform().set_position({3, 4, 0});
  auto c = clip(2.0);
  std::string guid = manager->PlayMusic(c, 0.3f, false);
  ASSERT_FALSE(guid.empty());
  GameObject* go = child("Music_" + guid);
  ASSERT_TRUE(go);
  EXPECT_EQ(go->transform().position(), glm::vec3(0.0f));
  AudioSourceComponent* s = manager->GetMusicByGUID(guid);
  ASSERT_EQ(s, source_of(go));
  EXPECT_FALSE(s->loop());
  EXPECT_FLOAT_EQ(s->volume(), 0.3f);
  EXPECT_EQ(s->clip(), c);
  EXPECT_TRUE(s->is_playing());

  builtin("Music/theme", 2.0);
  std::string by_path = manager->PlayMusic("Music/theme");
  ASSERT_FALSE(by_path.empty());
  EXPECT_EQ(manager->GetMusicByPath("Music/theme"), manager->GetMusicByGUID(by_path));
  EXPECT_TRUE(manager->GetMusicByPath("Music/theme")->loop());
  EXPECT_EQ(manager->MusicCount(), 2u);

  // Missing built-in music is silent; an empty path is warned about.
  EXPECT_EQ(manager->PlayMusic("Music/none"), "");
  EXPECT_EQ(manager->PlayMusic(std::string()), "");
  EXPECT_TRUE(log_->contains("PlayMusic got Null or empty resourcePath"));
  EXPECT_FALSE(log_->contains("Sound not found"));
  EXPECT_EQ(manager->MusicCount(), 2u);
}

// Catches a second PlayMusic of the same path that makes a second source, returns another
// GUID, or fails to restart a source that has stopped but is not yet cleaned up.
TEST_F(AudioManagerCoreTest, SamePathPlaysOneSource) {
  builtin("Music/loop", 2.0);
  std::string first = manager->PlayMusic("Music/loop", 0.5f, false);
  AudioSourceComponent* s = manager->GetMusicByPath("Music/loop");
  ASSERT_TRUE(s);
  s->stop();
  std::string second = manager->PlayMusic("Music/loop", 0.9f, true);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(s->is_playing());
  EXPECT_TRUE(s->loop());
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);  // volume is not changed on a restart
  EXPECT_EQ(manager->MusicCount(), 1u);
  EXPECT_EQ(children().size(), 1u);
}

// Catches finished music left in the tables, music removed before it ends or before a physics
// step, looping music removed, and sources destroyed elsewhere left registered.
TEST_F(AudioManagerCoreTest, FinishedMusicIsRemovedAtThePhysicsStep) {
  builtin("Music/short", 0.1);
  std::string once = manager->PlayMusic("Music/short", 1.0f, false);
  std::string looped = manager->PlayMusic(clip(0.1), 1.0f, true);
  std::string lost = manager->PlayMusic(clip(5.0), 1.0f, true);
  Ref<AudioSourceComponent> source = manager->GetMusicByGUID(once);
  Ref<GameObject> object = &source->game_object();
  manager->GetMusicByGUID(lost)->game_object().destroy();

  int64_t ended_frame = -1;
  run_until([&] {
    if (ended_frame < 0 && source && !source->is_playing()) ended_frame = engine().time().frame_count;
    return !manager->GetMusicByGUID(once);
  }, 120);
  ASSERT_GE(ended_frame, 0) << "removed while still playing";
  EXPECT_LE(engine().time().frame_count - ended_frame, 2);
  EXPECT_FALSE(manager->GetMusicByPath("Music/short"));
  run_frames(1);
  EXPECT_FALSE(object);
  EXPECT_TRUE(manager->GetMusicByGUID(looped));
  EXPECT_FALSE(manager->GetMusicByGUID(lost));
  EXPECT_EQ(manager->MusicCount(), 1u);

  // Without physics steps (time stopped) nothing is cleaned up.
  std::string paused = manager->PlayMusic(clip(0.05), 1.0f, false);
  engine().time().time_scale = 0;
  run_frames(10);
  EXPECT_TRUE(manager->GetMusicByGUID(paused));
  engine().time().time_scale = 1;
  run_frames(3);
  EXPECT_FALSE(manager->GetMusicByGUID(paused));
}

// Catches a stop by one key that leaves the other table's entry (or the object) behind.
TEST_F(AudioManagerCoreTest, StopByGuidOrPathClearsBothTables) {
  builtin("Music/a", 5.0);
  builtin("Music/b", 5.0);
  std::string a = manager->PlayMusic("Music/a");
  std::string b = manager->PlayMusic("Music/b");
  Ref<GameObject> a_object = &manager->GetMusicByGUID(a)->game_object();
  Ref<AudioSourceComponent> b_source = manager->GetMusicByGUID(b);
  manager->StopMusicByGUID(a);
  EXPECT_FALSE(manager->GetMusicByGUID(a));
  EXPECT_FALSE(manager->GetMusicByPath("Music/a"));
  manager->StopMusicByPath("Music/b");
  EXPECT_FALSE(manager->GetMusicByPath("Music/b"));
  EXPECT_FALSE(manager->GetMusicByGUID(b));
  EXPECT_FALSE(b_source->is_playing());
  EXPECT_EQ(manager->MusicCount(), 0u);
  run_frames(1);
  EXPECT_FALSE(a_object);
  EXPECT_FALSE(b_source);
  manager->StopMusicByGUID("not-a-guid");
  manager->StopMusicByPath("Music/none");
}

// Catches effects that do not remove themselves after their clip, play before their delay,
// are misnamed (StopSoundEffect finds effects by name), or are missing without a warning.
TEST_F(AudioManagerCoreTest, EffectsPlayOnceAndRemoveThemselves) {
  manager->PlaySoundEffect(clip(0.2, "pop"), 0.7f);
  GameObject* pop = child("pop");
  ASSERT_TRUE(pop);
  AudioSourceComponent* s = source_of(pop);
  EXPECT_FALSE(s->loop());
  EXPECT_FLOAT_EQ(s->volume(), 0.7f);
  EXPECT_TRUE(s->is_playing());
  Ref<GameObject> pop_ref = pop;
  run_seconds(0.1);
  EXPECT_TRUE(pop_ref);
  run_seconds(0.2);
  EXPECT_FALSE(pop_ref);

  manager->PlaySoundEffect(clip(0.2, "late"), 1.0f, 0.3f);
  Ref<GameObject> late = child("late");
  ASSERT_TRUE(late);
  run_seconds(0.2);
  EXPECT_FALSE(source_of(late.get())->is_playing());
  run_seconds(0.15);
  ASSERT_TRUE(late);
  EXPECT_TRUE(source_of(late.get())->is_playing());
  run_seconds(0.3);
  EXPECT_FALSE(late);

  builtin("Sfx/jump", 0.3);
  manager->searchPath = "Sfx/";
  manager->PlaySoundEffect("jump");
  EXPECT_TRUE(child("jump"));
  manager->PlaySoundEffect("Sfx/jump", 1.0f, 0.0f, false);
  EXPECT_TRUE(child("Sfx/jump"));
  manager->PlaySoundEffect("land");
  EXPECT_TRUE(log_->contains("Sound not found: land"));
}

// Catches effects made while the master volume is (nearly) off, and the rule wrongly applied
// to music.
TEST_F(AudioManagerCoreTest, MasterVolumeGatesEffectsOnly) {
  builtin("Sfx/tick", 0.3);
  manager->set_volume(0.0f);
  EXPECT_FLOAT_EQ(engine::EngineAudio::current().mixer().volume(), 0.0f);
  manager->PlaySoundEffect(clip(0.3, "muted"));
  manager->PlaySoundEffect("Sfx/tick");
  manager->PlaySoundEffect("Sfx/absent");
  EXPECT_TRUE(children().empty());
  EXPECT_FALSE(log_->contains("Sound not found"));  // not even looked up
  std::string music = manager->PlayMusic(clip(1.0));
  EXPECT_FALSE(music.empty());
  EXPECT_EQ(children().size(), 1u);

  manager->set_volume(0.009f);
  manager->PlaySoundEffect(clip(0.3, "almost"));
  EXPECT_FALSE(child("almost"));
  manager->set_volume(0.01f);
  manager->PlaySoundEffect(clip(0.3, "heard"));
  EXPECT_TRUE(child("heard"));
}

// Catches StopSoundEffect that stops more than one effect, stops a looping source or the
// background, or looks at inactive objects.
TEST_F(AudioManagerCoreTest, StopSoundEffectStopsTheFirstMatchOnly) {
  manager->PlayBgMusic(clip(5.0, "Sfx/jump_bg"));
  auto* looping = GameObject::create("Sfx/jump_loop", &manager->transform());
  auto* ls = looping->add_component<AudioSourceComponent>();
  ls->set_loop(true);
  auto* hidden = GameObject::create("Sfx/jump_hidden", &manager->transform());
  hidden->add_component<AudioSourceComponent>();
  hidden->set_active(false);
  manager->PlaySoundEffect(clip(2.0, "Sfx/jump_small"));
  manager->PlaySoundEffect(clip(2.0, "Sfx/jump_big"));
  manager->StopSoundEffect("jump");
  run_frames(1);  // destruction happens at the end of the frame
  EXPECT_FALSE(child("Sfx/jump_small"));
  EXPECT_TRUE(child("Sfx/jump_big"));
  EXPECT_TRUE(child("Sfx/jump_loop"));
  EXPECT_TRUE(child("Sfx/jump_hidden"));
  EXPECT_TRUE(manager->BgmAudioSource()->is_playing());
}

// Catches the continue rule applied to a different clip, not applied to the same one, or a
// restart that does not start from the beginning; and StopBgMusic dropping the clip.
TEST_F(AudioManagerCoreTest, BackgroundMusicContinuesOrRestarts) {
  auto theme = builtin("Bgm/theme", 10.0);
  manager->PlayBgMusic("Bgm/theme");
  AudioSourceComponent* bg = manager->BgmAudioSource();
  EXPECT_EQ(bg->clip(), theme);
  run_seconds(0.5);
  double before = bg->time();
  ASSERT_GT(before, 0.3);
  manager->PlayBgMusic("Bgm/theme", true);
  EXPECT_NEAR(bg->time(), before, 1e-9);
  manager->PlayBgMusic(theme, false);
  EXPECT_NEAR(bg->time(), 0.0, 1e-9);
  EXPECT_TRUE(bg->is_playing());
  auto other = clip(10.0, "other");
  run_seconds(0.2);
  manager->PlayBgMusic(other, true);
  EXPECT_EQ(bg->clip(), other);
  EXPECT_NEAR(bg->time(), 0.0, 1e-9);
  manager->PlayBgMusic("Bgm/none");
  manager->PlayBgMusic(std::shared_ptr<engine::AudioClip>());
  EXPECT_EQ(bg->clip(), other);
  manager->StopBgMusic();
  EXPECT_FALSE(bg->is_playing());
  EXPECT_EQ(bg->clip(), other);
}

// Catches StopAll leaving music or effects (active or not) behind, clearing only one table, or
// touching the background unless asked.
TEST_F(AudioManagerCoreTest, StopAllLeavesOnlyTheBackground) {
  builtin("Music/a", 5.0);
  manager->PlayBgMusic(clip(5.0, "bg"));
  manager->PlayMusic("Music/a");
  std::string g = manager->PlayMusic(clip(5.0));
  manager->PlaySoundEffect(clip(5.0, "fx"));
  manager->PlaySoundEffect(clip(5.0, "delayed"), 1.0f, 2.0f);
  GameObject::create("inactive", &manager->transform())->set_active(false);
  manager->StopAll();
  EXPECT_EQ(manager->MusicCount(), 0u);
  EXPECT_FALSE(manager->GetMusicByPath("Music/a"));
  EXPECT_FALSE(manager->GetMusicByGUID(g));
  run_frames(1);  // destruction happens at the end of the frame
  EXPECT_TRUE(children().empty());
  EXPECT_TRUE(manager->BgmAudioSource()->is_playing());
  run_seconds(2.5);  // the delayed effect's object is gone: nothing plays later
  EXPECT_TRUE(children().empty());
  manager->StopAll(true);
  EXPECT_FALSE(manager->BgmAudioSource()->is_playing());
}

}  // namespace
}  // namespace sprout
