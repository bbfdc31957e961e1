// Sprite atlases through the resource manager: an ".xml" description and the picture beside
// it, cut into named sprites; the picture in either variant; and every way an atlas fails.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using engine::Color32;
using test::ResManagerTest;

const Color32 kTop{255, 0, 0, 255};
const Color32 kBottom{0, 0, 255, 255};

// 8 x 4 pixels: the top row red, the rest blue.
std::vector<uint8_t> banded_png() {
  engine::Image image(8, 4, kBottom);
  image.fill_rect({0, 0, 8, 1}, kTop);
  return engine::encode_png(image);
}

const char* kAtlas = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="atlas.png">
  <!-- frames -->
  <SubTexture name="hero/run" x="0" y="0" width="4" height="1"/>
  <sprite name="dup" x="0" y="1" width="2" height="2"/>
  text between frames
  <SubTexture name="dup" x="4" y="1" width="3.5" height="3"/>
</TextureAtlas>)";

class ResManagerAtlasTest : public ResManagerTest {};

// Catches frames measured from the wrong corner, names kept with "/", an earlier duplicate
// kept over the later one, non-element nodes taken as frames, and a picture not found beside
// the description (from the last ".xml" of its url).
TEST_F(ResManagerAtlasTest, DescriptionCutsThePictureIntoNamedSprites) {
  write(assets_dir_, "ui/a.xml.atlas.xml", std::string(kAtlas));
  write(assets_dir_, "ui/a.xml.atlas.png", banded_png());
  auto out = load_now(asset("ui/a.xml.atlas.xml", AssetType::Sprites));
  ASSERT_TRUE(out->loaded) << "atlas failed";
  const auto& r = *out->loaded;
  ASSERT_TRUE(r.texture);
  EXPECT_EQ(r.texture->width(), 8);
  EXPECT_EQ(r.texture->wrap_mode(), engine::WrapMode::Clamp);
  EXPECT_FALSE(r.texture->readable());
  ASSERT_EQ(r.sprites.size(), 2u);
  ASSERT_TRUE(r.sprites.count("hero_run"));
  const auto& run = *r.sprites.at("hero_run");
  EXPECT_EQ(run.name(), "hero_run");
  EXPECT_EQ(run.rect(), (engine::Rect{0, 0, 4, 1}));
  EXPECT_EQ(run.texture(), r.texture);
  EXPECT_EQ(run.pivot(), glm::vec2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(run.pixels_per_unit(), 100.0f);
  // A frame at y 0 is the picture's top row.
  EXPECT_EQ(r.texture->image().get_pixel(static_cast<int>(run.rect().x), static_cast<int>(run.rect().y)), kTop);
  EXPECT_EQ(r.sprites.at("dup")->rect(), (engine::Rect{4, 1, 3.5f, 3}));
}

// Catches a reversed picture not tried after the plain one fails, or not reversed back.
TEST_F(ResManagerAtlasTest, ReversedPictureIsFound) {
  write(assets_dir_, "b.xml", std::string(kAtlas));
  write_reversed(assets_dir_, "b.png", banded_png());
  auto out = load_now(asset("b.xml", AssetType::Sprites));
  ASSERT_TRUE(out->loaded);
  EXPECT_EQ(out->loaded->texture->image().get_pixel(0, 0), kTop);
  EXPECT_EQ(out->loaded->texture->image().get_pixel(0, 3), kBottom);
}

// Catches atlases that fail without reaching the failure handling (no callback, nothing
// remembered): a missing picture, a malformed description, a frame without numbers, and a
// sprite set that is not an ".xml" description.
TEST_F(ResManagerAtlasTest, BrokenAtlasesFail) {
  write(assets_dir_, "nopic.xml", std::string(kAtlas));
  write(assets_dir_, "bad.xml", std::string("<TextureAtlas><SubTexture name='x'"));
  write(assets_dir_, "bad.png", banded_png());
  write(assets_dir_, "noroot.xml", std::string("<Atlas><SubTexture name='x' x='0' y='0' width='1' height='1'/></Atlas>"));
  write(assets_dir_, "noroot.png", banded_png());
  write(assets_dir_, "nan.xml", std::string("<TextureAtlas><f name='x' x='zero' y='0' width='1' height='1'/></TextureAtlas>"));
  write(assets_dir_, "nan.png", banded_png());
  write(assets_dir_, "comma.xml", std::string("<TextureAtlas><f name='x' x='0,5' y='0' width='1' height='1'/></TextureAtlas>"));
  write(assets_dir_, "comma.png", banded_png());
  write(assets_dir_, "plain.png", banded_png());
  for (const char* url : {"nopic.xml", "bad.xml", "noroot.xml", "nan.xml", "comma.xml", "plain.png"}) {
    SCOPED_TRACE(url);
    auto out = load_now(asset(url, AssetType::Sprites));
    EXPECT_TRUE(out->failed);
    EXPECT_TRUE(manager->IsFailed(url));
    EXPECT_TRUE(log_->contains(std::string("ResManager>>>>> Load error :StreamingAssets->") + url));
  }
}

}  // namespace
}  // namespace sprout
