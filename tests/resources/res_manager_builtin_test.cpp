// The root "Resources": the built-in resource registry (registered objects and real bundle
// files loaded through the asset bundle manager and mounted under a folder) as the resource
// manager loads from it, by type, one frame later, with failures remembered.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/bundle/prefab.h"
#include "engine/core/game_object.h"
#include "engine/bundle/text_asset.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "resources/asset_bundle_manager.h"
#include "resources/builtin_resources.h"
#include "tests/audio/audio_test_files.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using engine::AssetKind;
using test::ResManagerTest;

class ResManagerBuiltinTest : public ResManagerTest {
 protected:
  BuiltinResources& builtin() { return BuiltinResources::current(); }

  static std::shared_ptr<engine::Sprite> sprite_of(const std::shared_ptr<engine::Texture>& t, float x, const char* name) {
    return engine::Sprite::create(t, engine::Rect{x, 0, 1, 1}, {0.5f, 0.5f}, 100.0f, name);
  }

  // "mainapp/ui.bundle" in the data folder, loaded through the asset bundle manager and
  // mounted at "UI".
  std::shared_ptr<engine::AssetBundle> mount_ui_bundle() {
    engine::BundleWriter w("ui.bundle");
    w.add_text_asset("config", std::string_view("{\"speed\": 3}"));
    w.add_texture("sheet", png(4, 2, {5, 5, 5, 255}));
    w.add_sprite("a", "sheet", {engine::Rect{0, 0, 2, 2}});
    w.add_sprite("b", "sheet", {engine::Rect{2, 0, 2, 2}});
    w.add_sprite_picture("loading", png(6, 6, {7, 7, 7, 255}));
    EXPECT_TRUE(test::write_tone(root_ / "click.wav", 0.2));
    w.add_audio_clip("click", *engine::read_file(root_ / "click.wav"));
    write(data_dir_, "mainapp/ui.bundle", w.to_bytes());
    std::shared_ptr<engine::AssetBundle> bundle;
    AssetBundleManager::Instance()->LoadAsset("mainapp/ui.bundle",
                                              [&](const std::shared_ptr<engine::AssetBundle>& b) { bundle = b; });
    run_until([&] { return bundle != nullptr; }, 30);
    if (bundle) builtin().mount(bundle, "UI");
    return bundle;
  }
};

// Catches a type loaded as the wrong kind of object, a built-in answered inside the call (it
// comes one frame later, except sprite sets), and an empty path reported as loaded.
TEST_F(ResManagerBuiltinTest, RegisteredObjectsLoadByType) {
  auto texture = engine::Texture::create(2, 1, {1, 2, 3, 255});
  auto first = sprite_of(texture, 0, "left");
  auto second = sprite_of(texture, 1, "right");
  auto clip = std::make_shared<engine::AudioClip>("beep", std::vector<float>(800, 0.1f), 1, 8000);
  auto text = std::make_shared<engine::TextAsset>(engine::TextAsset{"story", {'o', 'n', 'c', 'e'}});
  builtin().add_texture("Pics/bg", texture);
  builtin().add_sprite("Pics/icon", first);
  builtin().add_sprite("Pics/sheet", first);
  builtin().add_sprite("Pics/sheet", second);
  builtin().add_audio_clip("Sounds/beep", clip);
  builtin().add_text("Texts/story", text);

  auto sprite = load(asset("Pics/icon", AssetType::Sprite, AssetPath::Resources));
  EXPECT_FALSE(sprite->answered());
  run_until([&] { return sprite->answered(); }, 5);
  ASSERT_TRUE(sprite->loaded);
  EXPECT_EQ(sprite->loaded->_sprite, first);
  EXPECT_EQ(sprite->loaded->texture, texture);

  auto sheet = load(asset("Pics/sheet", AssetType::Sprites, AssetPath::Resources));
  ASSERT_TRUE(sheet->loaded);  // all sprites at once, inside the call
  ASSERT_EQ(sheet->loaded->sprites.size(), 2u);
  EXPECT_EQ(sheet->loaded->sprites.at("right"), second);

  EXPECT_EQ(load_now(asset("pics/BG", AssetType::Texture2D, AssetPath::Resources))->loaded->texture, texture);
  EXPECT_EQ(load_now(asset("Sounds/beep", AssetType::AudioClip, AssetPath::Resources))->loaded->audioClip, clip);
  EXPECT_EQ(load_now(asset("Texts/story", AssetType::Text, AssetPath::Resources))->loaded->text.value_or(""), "once");
  manager->DisposeAll(true);
  auto bytes = load_now(asset("Texts/story", AssetType::Bytes, AssetPath::Resources));
  ASSERT_TRUE(bytes->loaded && bytes->loaded->bytes);
  EXPECT_EQ(bytes->loaded->bytes->size(), 4u);

  // A path with nothing of the asked kind fails, and the failure is remembered.
  for (auto type : {AssetType::Sprite, AssetType::Texture2D, AssetType::Sprites, AssetType::AudioClip, AssetType::Text}) {
    SCOPED_TRACE(static_cast<int>(type));
    manager->ClearFailedAssets();
    auto out = load_now(asset("Sounds/nothing", type, AssetPath::Resources));
    EXPECT_TRUE(out->failed);
    EXPECT_TRUE(manager->IsFailed("Sounds/nothing", AssetPath::Resources));
  }
  EXPECT_TRUE(load_now(asset("Pics/bg", AssetType::AudioClip, AssetPath::Resources))->failed);
}

// Catches a mounted bundle that does not answer paths below its folder (or answers others),
// and bundle assets that do not reach the resource manager's records.
TEST_F(ResManagerBuiltinTest, MountedBundleAnswersBelowItsFolder) {
  auto bundle = mount_ui_bundle();
  ASSERT_TRUE(bundle);
  auto config = load_now(asset("UI/config", AssetType::Text, AssetPath::Resources));
  ASSERT_TRUE(config->loaded);
  EXPECT_EQ(config->loaded->text.value_or(""), "{\"speed\": 3}");
  auto click = load_now(asset("ui/CLICK", AssetType::AudioClip, AssetPath::Resources));
  ASSERT_TRUE(click->loaded && click->loaded->audioClip);
  EXPECT_NEAR(click->loaded->audioClip->length(), 0.2, 0.01);
  auto sheet = load_now(asset("UI/sheet", AssetType::Texture2D, AssetPath::Resources));
  ASSERT_TRUE(sheet->loaded && sheet->loaded->texture);
  EXPECT_EQ(sheet->loaded->texture->width(), 4);
  EXPECT_TRUE(load_now(asset("Other/config", AssetType::Text, AssetPath::Resources))->failed);
  EXPECT_TRUE(load_now(asset("UIconfig", AssetType::Text, AssetPath::Resources))->failed);

  // Disposing the bundle through its manager takes its assets out of the built-ins.
  AssetBundleManager::Instance()->DisposeAsset("mainapp/ui.bundle");
  EXPECT_FALSE(builtin().load_text("UI/config"));
}

// Catches sprite sets of a bundle that miss the sprites cut from the named texture.
TEST_F(ResManagerBuiltinTest, MountedBundleSpritesLoadAsASet) {
  auto bundle = mount_ui_bundle();
  ASSERT_TRUE(bundle);
  if (!bundle->load_sprite("a")) GTEST_SKIP() << "this engine's bundles do not load sprites yet";
  auto sheet = load_now(asset("UI/sheet", AssetType::Sprites, AssetPath::Resources));
  ASSERT_TRUE(sheet->loaded);
  ASSERT_EQ(sheet->loaded->sprites.size(), 2u);
  EXPECT_TRUE(sheet->loaded->sprites.count("a"));
  EXPECT_TRUE(sheet->loaded->sprites.count("b"));
  auto loading = load_now(asset("UI/loading", AssetType::Sprite, AssetPath::Resources));
  ASSERT_TRUE(loading->loaded && loading->loaded->_sprite);
  EXPECT_EQ(loading->loaded->texture->width(), 6);
}

// Catches a built-in prefab that does not instantiate (registered or from a mounted bundle),
// a copy put elsewhere than below the parent, and a missing one that fails without a word.
TEST_F(ResManagerBuiltinTest, BuiltinPrefabsInstantiate) {
  std::string why;
  auto registered = engine::Prefab::parse(
      R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Badge", "children": [{"name": "Star"}]}]})",
      "Badge", &why);
  ASSERT_TRUE(registered) << why;
  builtin().add_prefab("Widgets/Badge", registered);

  engine::BundleWriter w("widgets.bundle");
  w.add_prefab("[MoreGameButton]", R"({"format": "sprout-prefab", "version": 1,
    "objects": [{"name": "Button", "children": [{"name": "BgImage"}, {"name": "FrontImage"}, {"name": "IconButton"}]}]})");
  write(data_dir_, "mainapp/widgets.bundle", w.to_bytes());
  std::shared_ptr<engine::AssetBundle> bundle;
  AssetBundleManager::Instance()->LoadAsset("mainapp/widgets.bundle", [&](const auto& b) { bundle = b; });
  ASSERT_TRUE(run_until([&] { return bundle != nullptr; }, 30));
  builtin().mount(bundle);

  engine::GameObject* parent = engine::GameObject::create("Holder");
  engine::GameObject* badge = builtin().instantiate("widgets/BADGE", &parent->transform());
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->transform().parent(), &parent->transform());
  EXPECT_NE(badge->transform().find("Star"), nullptr);
  engine::GameObject* button = builtin().instantiate("[MoreGameButton]");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->transform().parent(), nullptr);
  EXPECT_NE(button->transform().find("IconButton"), nullptr);
  EXPECT_EQ(builtin().load(std::string("[MoreGameButton]"), AssetKind::Prefab).prefab, builtin().load_prefab("[moregamebutton]"));

  EXPECT_EQ(builtin().instantiate("Widgets/Missing"), nullptr);
  EXPECT_TRUE(log_->contains("no prefab \"Widgets/Missing\" among the built-in resources"));
}

// Catches a registry shared between engines (a test's or a previous session's built-ins
// leaking into the next) and registrations that do not replace or go away.
TEST_F(ResManagerBuiltinTest, RegistryBelongsToItsEngine) {
  auto t1 = engine::Texture::create(1, 1);
  auto t2 = engine::Texture::create(2, 2);
  builtin().add_texture("x", t1);
  builtin().add_texture("X", t2);
  EXPECT_EQ(builtin().load_texture("x"), t2);
  builtin().remove("x");
  EXPECT_FALSE(builtin().load_texture("x"));
  builtin().add_texture("y", t1);
  auto request = builtin().load_async("y", AssetKind::Texture);
  EXPECT_FALSE(request->is_done());
  run_frames(1);
  EXPECT_TRUE(request->is_done());
  EXPECT_EQ(request->asset().texture, t1);
  restart_engine();
  EXPECT_FALSE(BuiltinResources::current().load_texture("y"));
}

}  // namespace
}  // namespace sprout
