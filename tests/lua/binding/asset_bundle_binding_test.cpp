// Asset bundles as scripts see them: loads by name and by class, every asset at once, the
// bundle's names, texts, and nil (never a crash) once the bundle is unloaded.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_writer.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "lua/binding/lua_convert.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

class AssetBundleBindingTest : public LuaTest {
 protected:
  AssetBundleBindingTest() {
    engine::BundleWriter w("ui.bundle");
    w.add_texture("hero", engine::encode_png(engine::Image(4, 2, {255, 0, 0, 255})), {.readable = true});
    w.add_sprite("hero", "hero", {});
    w.add_text_asset("Config", std::string_view("{\"a\":1}"));
    w.add_text_asset("Bom", std::string_view("\xEF\xBB\xBFhi"));
    std::string error;
    bundle_ = engine::AssetBundle::load_from_memory(w.to_bytes(), "ui.bundle", &error);
    EXPECT_TRUE(bundle_) << error;
    lua::push(L(), bundle_);
    lua_setglobal(L(), "bundle");
  }
  std::shared_ptr<engine::AssetBundle> bundle_;
};

// Catches a class argument ignored (a texture and a sprite share a name), letter case
// mattering, LoadAllAssets missing or repeating assets, and text read with its byte-order mark.
TEST_F(AssetBundleBindingTest, LoadsByNameAndClass) {
  const char* truths[] = {
      "bundle.name == 'ui.bundle' and not bundle.isUnloaded",
      "bundle:LoadAsset('HERO', Sprite).texture == bundle:LoadAsset('hero', Texture2D)",
      "bundle:LoadAsset('hero', 'sprite') == bundle:LoadAsset('hero', Sprite)",
      "bundle:LoadAsset('hero', Texture2D):GetPixel(0, 0) == Color.red",
      "bundle:LoadAsset('config', TextAsset).text == '{\"a\":1}' and bundle:LoadAsset('Bom').text == 'hi'",
      "#bundle:LoadAsset('Bom').bytes == 5",
      "bundle:LoadAsset('missing') == nil and bundle:LoadAsset('Config', Sprite) == nil",
      "#bundle:LoadAllAssets() == 4 and #bundle:LoadAllAssets(TextAsset) == 2",
      "bundle:LoadAllAssets(Sprite)[1] == bundle:LoadAsset('hero', Sprite)",
      "#bundle:GetAllAssetNames() == 3 and bundle:Contains('config')",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  EXPECT_NE(run_error("bundle:LoadAsset('hero', Vector3)").find("an asset class"), std::string::npos);
}

// Catches an unloaded bundle's handle that crashes or still yields assets.
TEST_F(AssetBundleBindingTest, UnloadedBundleGivesNothing) {
  run("keep = bundle:LoadAsset('Config'); bundle:Unload(false)");
  EXPECT_TRUE(boolean("bundle.isUnloaded and bundle:LoadAsset('Config') == nil and #bundle:LoadAllAssets() == 0"));
  EXPECT_TRUE(boolean("keep.text == '{\"a\":1}'"));  // loaded before, kept without the objects unloaded
  EXPECT_TRUE(boolean("#bundle:GetAllAssetNames() == 0 and not bundle:Contains('Config')"));
}

}  // namespace
}  // namespace sprout::test
