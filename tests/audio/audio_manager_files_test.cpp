// The audio manager with loadPath set: sounds read from real WAV and OGG files by request, the
// data-folder copy winning over the packaged one, the search path, and missing files.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "tests/audio/audio_test_files.h"
#include "tests/audio/audio_test_fixture.h"

namespace sprout {
namespace {

using test::SoundFormat;
using test::write_tone;

class AudioManagerFilesTest : public test::AudioManagerTest {
 protected:
  AudioManagerFilesTest() { manager->loadPath = true; }
};

// Catches file music started at once (it cannot be: the file arrives later), not registered
// under its path when it arrives, or read from the package when a data copy exists.
TEST_F(AudioManagerFilesTest, MusicFromFilesArrivesLaterUnderItsPath) {
  ASSERT_TRUE(write_tone(assets_dir_ + "/sounds/theme.ogg", 0.5, SoundFormat::Ogg));
  ASSERT_TRUE(write_tone(assets_dir_ + "/sounds/menu.wav", 0.25, SoundFormat::Wav));
  ASSERT_TRUE(write_tone(data_dir_ + "/sounds/menu.wav", 0.75, SoundFormat::Wav));
  manager->searchPath = "sounds/";
  EXPECT_EQ(manager->PlayMusic("theme.ogg", 0.5f, true), "");
  EXPECT_EQ(manager->PlayMusic("menu.wav"), "");
  EXPECT_FALSE(manager->GetMusicByPath("theme.ogg"));
  run_until_io([&] { return manager->GetMusicByPath("theme.ogg") && manager->GetMusicByPath("menu.wav"); });
  auto* theme = manager->GetMusicByPath("theme.ogg");
  ASSERT_TRUE(theme);
  EXPECT_NEAR(theme->clip()->length(), 0.5, 0.01);
  EXPECT_TRUE(theme->is_playing());
  EXPECT_FLOAT_EQ(theme->volume(), 0.5f);
  EXPECT_NEAR(manager->GetMusicByPath("menu.wav")->clip()->length(), 0.75, 0.01);
  EXPECT_EQ(manager->MusicCount(), 2u);
  // Now it is known: the same path answers with its GUID at once.
  EXPECT_FALSE(manager->PlayMusic("theme.ogg").empty());
}

// Catches file effects not named after their path, file background music not started, and a
// missing file that fails silently or plays something.
TEST_F(AudioManagerFilesTest, EffectsAndBackgroundFromFiles) {
  ASSERT_TRUE(write_tone(assets_dir_ + "/fx/pop.wav", 0.3, SoundFormat::Wav));
  ASSERT_TRUE(write_tone(assets_dir_ + "/bg.ogg", 1.0, SoundFormat::Ogg));
  manager->PlaySoundEffect("fx/pop.wav");
  manager->PlayBgMusic("bg.ogg");
  run_until_io([&] { return child("fx/pop.wav") && manager->BgmAudioSource()->is_playing(); });
  EXPECT_NEAR(manager->BgmAudioSource()->clip()->length(), 1.0, 0.01);

  log_->clear();
  manager->PlaySoundEffect("fx/none.wav");
  manager->PlayMusic("none.ogg");
  run_until_io([&] { return log_->count("Sound not found: ") >= 2; });
  EXPECT_FALSE(child("fx/none.wav"));
  EXPECT_FALSE(manager->GetMusicByPath("none.ogg"));
}

}  // namespace
}  // namespace sprout
