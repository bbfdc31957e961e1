// The audio components created from a prefab in a real bundle through the component registry:
// the source's fields (its clip from the bundle) set before it wakes, so play-on-awake plays.
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/prefab.h"
#include "engine/io/file_util.h"
#include "tests/audio/audio_test_files.h"
#include "tests/support/engine_fixture.h"

namespace sprout {
namespace {

using AudioComponentTypesTest = test::EngineTest;

// Catches a registration with misnamed fields, a clip reference that does not resolve to the
// bundle's sound, fields set after the source woke (it would not play on awake), and prepared
// clips that content cannot hand to the controller.
TEST_F(AudioComponentTypesTest, PrefabMakesPlayingSources) {
  ASSERT_TRUE(test::write_tone(root_ / "hum.wav", 0.5));
  engine::BundleWriter w("toys.bundle");
  w.add_audio_clip("Hum", *engine::read_file(root_ / "hum.wav"));
  w.add_prefab("Toy", R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Toy", "components": [
      {"type": "AudioSource", "fields": {"clip": {"asset": "hum"}, "loop": true, "volume": 0.25, "pitch": 1.5,
                                         "playOnAwake": true}},
      {"type": "AudioController", "fields": {"maxCountAtSameTime": 2,
                                             "audios": [{"key": "hum", "clip": {"asset": "hum"}}, {"key": "none"}]}}]}]})");
  auto bundle = engine::AssetBundle::load_from_memory(w.to_bytes(), "toys.bundle");
  ASSERT_TRUE(bundle);
  auto prefab = bundle->load_prefab("Toy");
  ASSERT_TRUE(prefab);
  engine::GameObject* toy = prefab->instantiate();
  ASSERT_TRUE(toy);
  auto* source = toy->get_component<engine::AudioSourceComponent>();
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->clip());
  EXPECT_NEAR(source->clip()->length(), 0.5, 0.01);
  EXPECT_TRUE(source->loop());
  EXPECT_FLOAT_EQ(source->volume(), 0.25f);
  EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
  EXPECT_TRUE(source->is_playing());
  auto* controller = toy->get_component<AudioController>();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->maxCountAtSameTime, 2);
  EXPECT_EQ(AudioController::Instance(), controller);
  // The prepared clips were in place when it woke: their keys play.
  ASSERT_EQ(controller->audios.size(), 2u);
  EXPECT_EQ(controller->audios[0].clip, source->clip());
  EXPECT_FALSE(controller->audios[1].clip);
  EXPECT_FALSE(controller->Play("hum").empty());
}

}  // namespace
}  // namespace sprout
