// Disposal in the resource manager: what a disposed record's objects become under each root,
// lookups by record, url, texture and sprite, removal without disposal, DisposeAll with and
// without cached records (and the loads it stops), and the scene-load rule.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "resources/builtin_resources.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using test::ResManagerTest;

class ResManagerDisposeTest : public ResManagerTest {
 protected:
  ResManager::AssetRef loaded_picture(const std::string& url, AssetPath root = AssetPath::StreamingAssets,
                                      bool cached = false) {
    write(root == AssetPath::PersistentData ? data_dir_ : root == AssetPath::TemporaryCache ? cache_dir_ : assets_dir_,
          url, png(4, 4, {9, 9, 9, 255}));
    auto out = load_now(asset(url, AssetType::Sprite, root, cached));
    EXPECT_TRUE(out->loaded);
    return out->loaded;
  }
};

// Catches a disposed record whose texture keeps its pixels (still "alive"), whose key stays
// loaded, or that is not logged; and each lookup form missing its record.
TEST_F(ResManagerDisposeTest, DisposeDestroysObjectsAndForgetsTheKey) {
  auto by_record = loaded_picture("r.png");
  auto texture = by_record->texture;
  manager->DisposeAsset(*by_record);
  EXPECT_EQ(texture->width(), 0);
  EXPECT_FALSE(by_record->texture);
  EXPECT_FALSE(by_record->_sprite);
  EXPECT_FALSE(manager->GetAsset("r.png"));
  EXPECT_TRUE(log_->contains("ResManager>>>>> Dispose Asset:r.png"));

  auto by_url = loaded_picture("u.png", AssetPath::PersistentData);
  manager->DisposeAsset("u.png", AssetPath::StreamingAssets);  // another key: nothing happens
  EXPECT_TRUE(manager->GetAsset("u.png", AssetPath::PersistentData));
  manager->DisposeAsset("u.png", AssetPath::PersistentData);
  EXPECT_FALSE(manager->GetAsset("u.png", AssetPath::PersistentData));

  auto by_texture = loaded_picture("t.png");
  manager->DisposeAsset(by_texture->texture.get());
  EXPECT_FALSE(manager->GetAsset("t.png"));

  auto by_sprite = loaded_picture("s.png");
  auto sprite = by_sprite->_sprite;
  manager->DisposeAsset(sprite.get());
  EXPECT_FALSE(manager->GetAsset("s.png"));
  EXPECT_EQ(sprite->texture()->width(), 0);

  auto cache = loaded_picture("c.png", AssetPath::TemporaryCache);
  auto cache_texture = cache->texture;
  cache->Dispose();
  EXPECT_FALSE(manager->GetAsset("c.png", AssetPath::TemporaryCache));
  EXPECT_EQ(cache_texture->width(), 0);
}

// Catches built-in objects destroyed by a dispose (they belong to the built-in resources and
// are loaded again by the next request).
TEST_F(ResManagerDisposeTest, BuiltinObjectsAreOnlyLetGo) {
  auto texture = engine::Texture::create(3, 3, {1, 1, 1, 255});
  BuiltinResources::current().add_texture("UI/bg", texture);
  auto out = load_now(asset("UI/bg", AssetType::Texture2D, AssetPath::Resources));
  ASSERT_TRUE(out->loaded);
  EXPECT_EQ(out->loaded->texture, texture);
  manager->DisposeAsset(*out->loaded);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_FALSE(out->loaded->texture);
  EXPECT_FALSE(manager->GetAsset("UI/bg", AssetPath::Resources));
}

// Catches RemoveAssetDontDispose destroying what the caller takes over.
TEST_F(ResManagerDisposeTest, RemoveWithoutDisposeLeavesObjectsAlive) {
  auto kept = loaded_picture("k.png");
  manager->RemoveAssetDontDispose("k.png");
  EXPECT_FALSE(manager->GetAsset("k.png"));
  EXPECT_EQ(kept->texture->width(), 4);
  // The next request loads a new record.
  auto fresh = load_now(asset("k.png", AssetType::Sprite));
  EXPECT_NE(fresh->loaded, kept);
}

// Catches DisposeAll that drops cached records without its flag (or keeps them with it),
// leaves failures or the count behind, or lets a stopped load call back.
TEST_F(ResManagerDisposeTest, DisposeAllKeepsCachedRecordsAndStopsLoads) {
  auto plain = loaded_picture("plain.png");
  auto cached = loaded_picture("cached.png", AssetPath::StreamingAssets, true);
  ASSERT_TRUE(load_now(asset("missing.png", AssetType::Sprite))->failed);
  write(assets_dir_, "pending.txt", "P");
  auto pending = load(asset("pending.txt", AssetType::Text));
  ASSERT_EQ(manager->CurrentCount(), 1);

  manager->DisposeAll();
  EXPECT_FALSE(manager->GetAsset("plain.png"));
  EXPECT_EQ(manager->GetAsset("cached.png"), cached);
  EXPECT_EQ(cached->texture->width(), 4);
  EXPECT_FALSE(manager->IsFailed("missing.png"));
  EXPECT_FALSE(manager->IsLoading("pending.txt"));
  EXPECT_EQ(manager->CurrentCount(), 0);
  run_frames(5);
  EXPECT_FALSE(pending->answered());

  manager->DisposeAll(true);
  EXPECT_FALSE(manager->GetAsset("cached.png"));
  EXPECT_EQ(manager->LoadedCount(), 0u);
}

// Catches a callback that calls DisposeAll leaving the load count wrong for later loads.
TEST_F(ResManagerDisposeTest, DisposeAllFromACallbackKeepsTheCountRight) {
  write(assets_dir_, "a.txt", "a");
  write(assets_dir_, "b.txt", "b");
  bool called = false;
  manager->LoadAsset(asset("a.txt", AssetType::Text), [&](const ResManager::AssetRef&) {
    called = true;
    manager->DisposeAll();
  });
  run_until([&] { return called; }, 10);
  run_frames(2);
  EXPECT_EQ(manager->CurrentCount(), 0);
  EXPECT_TRUE(load_now(asset("b.txt", AssetType::Text))->loaded);
  EXPECT_EQ(manager->CurrentCount(), 0);
}

// Catches the scene-load rule not applied (or applied to additive loads, or with the flag off).
TEST_F(ResManagerDisposeTest, SingleSceneLoadDisposesUncachedRecords) {
  engine().scenes().add_scene("first", [](engine::Scene&) {});
  engine().scenes().add_scene("second", [](engine::Scene&) {});
  auto plain = loaded_picture("plain.png");
  auto cached = loaded_picture("cached.png", AssetPath::StreamingAssets, true);
  engine().scenes().load_scene("second", engine::LoadSceneMode::Additive);
  run_frames(1);
  EXPECT_TRUE(manager->GetAsset("plain.png"));
  engine().scenes().load_scene("first");
  run_frames(1);
  EXPECT_FALSE(manager->GetAsset("plain.png"));
  EXPECT_TRUE(manager->GetAsset("cached.png"));

  auto again = loaded_picture("again.png");
  manager->disposeAssetsOnSceneLoad = false;
  engine().scenes().load_scene("second");
  run_frames(1);
  EXPECT_TRUE(manager->GetAsset("again.png"));
}

}  // namespace
}  // namespace sprout
