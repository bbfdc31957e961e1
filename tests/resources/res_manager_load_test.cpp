// Loads of the resource manager against real files: where a url is looked for under each root,
// the byte-reversed ".txt" variant in both priorities, decoding by declared type (pictures,
// WAV and OGG sounds, texts, bytes), packaged files inside a zip package reached only by
// request, and the log lines of a load.
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/audio/audio_test_files.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using engine::Color32;
using test::ResManagerTest;

const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};

class ResManagerLoadTest : public ResManagerTest {};

// Catches a root resolved to the wrong folder, a newer data-folder copy that does not win, a
// search path applied where it must not be (the cache, useSearchPath off) or missing where it
// must be.
TEST_F(ResManagerLoadTest, EachRootFindsItsFileAndTheDataCopyWins) {
  write(assets_dir_, "a.txt", "assets a");
  write(assets_dir_, "b.txt", "assets b");
  write(data_dir_, "b.txt", "data b");
  write(data_dir_, "c.txt", "data c");
  write(cache_dir_, "d.txt", "cache d");
  write(assets_dir_, "sub/e.txt", "assets sub e");
  write(assets_dir_, "e.txt", "assets e");
  write(cache_dir_, "f.txt", "cache f");
  write(data_dir_, "sub/g.txt", "data sub g");
  write(assets_dir_, "g.txt", "assets g");
  struct Case {
    const char* url;
    AssetPath root;
    const char* search;
    bool use_search;
    const char* want;
  } cases[] = {
      {"a.txt", AssetPath::StreamingAssets, "", true, "assets a"},
      {"b.txt", AssetPath::StreamingAssets, "", true, "data b"},
      {"c.txt", AssetPath::PersistentData, "", true, "data c"},
      {"d.txt", AssetPath::TemporaryCache, "", true, "cache d"},
      {"e.txt", AssetPath::StreamingAssets, "sub/", true, "assets sub e"},
      {"e.txt", AssetPath::StreamingAssets, "sub/", false, "assets e"},
      {"f.txt", AssetPath::TemporaryCache, "sub/", true, "cache f"},
      {"g.txt", AssetPath::StreamingAssets, "sub/", true, "data sub g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " in " + AssetPathName(c.root) + " search '" + c.search + "'");
    manager->searchPath = c.search;
    auto a = asset(c.url, AssetType::Text, c.root);
    a->useSearchPath = c.use_search;
    EXPECT_EQ(manager->GetPath(*a).empty(), false);
    auto out = load_now(a);
    ASSERT_TRUE(out->loaded);
    EXPECT_EQ(out->loaded->text.value_or("<none>"), c.want);
    manager->DisposeAll(true);
  }
}

// Catches a reversed variant that is not found, not reversed back for pictures, reversed back
// for bytes and texts (which must stay as read), or tried in the wrong order.
TEST_F(ResManagerLoadTest, ReversedVariantAndItsPriority) {
  write_reversed(assets_dir_, "only_rev.png", png(3, 2, kRed));
  auto picture = load_now(asset("only_rev.png", AssetType::Texture2D));
  ASSERT_TRUE(picture->loaded);
  ASSERT_EQ(picture->loaded->texture->width(), 3);
  EXPECT_EQ(pixel(picture->loaded->texture, 1, 1), kRed);

  // The key is root and url, whatever the type: a second type of the same file needs the first
  // record gone.
  manager->DisposeAll(true);
  auto raw = load_now(asset("only_rev.png", AssetType::Bytes));
  ASSERT_TRUE(raw->loaded && raw->loaded->bytes);
  auto reversed = png(3, 2, kRed);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(*raw->loaded->bytes, reversed);

  write_reversed(assets_dir_, "note.txt", bytes_of("abc"));
  auto text = load_now(asset("note.txt", AssetType::Text));
  EXPECT_EQ(text->loaded->text.value_or(""), "cba");

  // Both variants present: the plain one unless the reversed one has priority.
  write(assets_dir_, "both.png", png(2, 2, kRed));
  write_reversed(assets_dir_, "both.png", png(2, 2, kBlue));
  auto plain_first = load_now(asset("both.png", AssetType::Texture2D));
  EXPECT_EQ(pixel(plain_first->loaded->texture, 0, 0), kRed);
  manager->DisposeAll(true);
  manager->priorityLoadEncrypted = true;
  auto reversed_first = load_now(asset("both.png", AssetType::Texture2D));
  EXPECT_EQ(pixel(reversed_first->loaded->texture, 0, 0), kBlue);
  // A reversed copy in the data folder also counts as a newer copy there.
  write_reversed(data_dir_, "both.png", png(2, 2, kRed));
  manager->DisposeAll(true);
  auto from_data = load_now(asset("both.png", AssetType::Texture2D));
  EXPECT_EQ(pixel(from_data->loaded->texture, 0, 0), kRed);
}

// Catches sprite and texture records decoded with the wrong name, readability, wrap mode or
// sprite geometry, and undecodable picture bytes reported as a failure.
TEST_F(ResManagerLoadTest, PicturesDecodeIntoTexturesAndSprites) {
  write(assets_dir_, "ui/icons/star.png", png(8, 4, kRed));
  auto s = load_now(asset("ui/icons/star.png", AssetType::Sprite));
  ASSERT_TRUE(s->loaded);
  const auto& texture = s->loaded->texture;
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "star.png");
  EXPECT_FALSE(texture->readable());
  EXPECT_EQ(texture->wrap_mode(), engine::WrapMode::Clamp);
  ASSERT_TRUE(s->loaded->_sprite);
  const auto& sprite = *s->loaded->_sprite;
  EXPECT_EQ(sprite.texture(), texture);
  EXPECT_EQ(sprite.rect(), (engine::Rect{0, 0, 8, 4}));
  EXPECT_EQ(sprite.pivot(), glm::vec2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(sprite.pixels_per_unit(), 100.0f);
  EXPECT_EQ(sprite.name(), "star.png");

  write(data_dir_, "ui/icons/star.png", png(8, 4, kBlue));
  auto t = asset("ui/icons/star.png", AssetType::Texture2D, AssetPath::PersistentData);
  t->textureReadonly = false;
  t->warpMode = engine::WrapMode::Repeat;
  auto out = load_now(t);
  ASSERT_TRUE(out->loaded && out->loaded->texture);
  EXPECT_TRUE(out->loaded->texture->readable());
  EXPECT_EQ(out->loaded->texture->wrap_mode(), engine::WrapMode::Repeat);
  EXPECT_FALSE(out->loaded->_sprite);
  // Reading `sprite` of a texture record makes one over the whole texture.
  auto made = out->loaded->sprite();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->rect(), (engine::Rect{0, 0, 8, 4}));
  EXPECT_EQ(out->loaded->sprite(), made);
  auto pivoted = out->loaded->CreateSprite({0.0f, 1.0f});
  EXPECT_EQ(pivoted->pivot(), glm::vec2(0.0f, 1.0f));
  EXPECT_FALSE(Asset().CreateSprite({0.5f, 0.5f}));

  write(assets_dir_, "broken.png", "not a picture");
  auto broken = load_now(asset("broken.png", AssetType::Sprite));
  ASSERT_TRUE(broken->loaded);
  EXPECT_EQ(broken->loaded->texture->width(), 2);
  EXPECT_EQ(broken->loaded->texture->height(), 2);
}

// Catches audio read locally instead of by request, a reversed sound not turned back, a clip
// not named after its url, and an unreadable sound reported as loaded.
TEST_F(ResManagerLoadTest, SoundsLoadFromWavAndOggFiles) {
  ASSERT_TRUE(test::write_tone(assets_dir_ + "/sfx/tone.wav", 0.5, test::SoundFormat::Wav));
  ASSERT_TRUE(test::write_tone(data_dir_ + "/sfx/tone.ogg", 0.25, test::SoundFormat::Ogg));
  ASSERT_TRUE(test::write_tone(root_ / "rev.wav", 0.75, test::SoundFormat::Wav));
  write_reversed(assets_dir_, "sfx/rev.wav", *engine::read_file(root_ / "rev.wav"));
  write(assets_dir_, "sfx/noise.wav", "RIFF but not really");

  struct Case {
    const char* url;
    AssetPath root;
    double length;
  } cases[] = {{"sfx/tone.wav", AssetPath::StreamingAssets, 0.5},
               {"sfx/tone.ogg", AssetPath::PersistentData, 0.25},
               {"sfx/rev.wav", AssetPath::StreamingAssets, 0.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto out = load_now(asset(c.url, AssetType::AudioClip, c.root));
    ASSERT_TRUE(out->loaded);
    ASSERT_TRUE(out->loaded->audioClip);
    EXPECT_NEAR(out->loaded->audioClip->length(), c.length, 0.01);
    EXPECT_EQ(out->loaded->audioClip->name(), c.url);
  }
  auto noise = load_now(asset("sfx/noise.wav", AssetType::AudioClip));
  EXPECT_TRUE(noise->failed);
  EXPECT_TRUE(manager->IsFailed("sfx/noise.wav"));
}

// Catches packaged files inside the application archive (a "jar:file://" package folder, as on
// Android) not fetched by request after the local read fails, in either variant.
TEST_F(ResManagerLoadTest, PackagedFilesInsideTheArchiveLoadByRequest) {
  const std::string apk = root_ / "base.apk";
  auto reversed = png(4, 4, kBlue);
  std::reverse(reversed.begin(), reversed.end());
  write_zip(apk, {{"assets/cfg/hello.txt", bytes_of("from the package")}, {"assets/pic.png.txt", reversed}});
  restart_engine([&](engine::EngineOptions& o) {
    o.profile.platform = engine::RuntimePlatform::Android;
    o.profile.streaming_assets_path = "jar:file://" + apk + "!/assets";
  });
  manager = ResManager::Instance();
  auto text = load_now(asset("cfg/hello.txt", AssetType::Text));
  ASSERT_TRUE(text->loaded);
  EXPECT_EQ(text->loaded->text.value_or(""), "from the package");
  auto picture = load_now(asset("pic.png", AssetType::Sprite));
  ASSERT_TRUE(picture->loaded);
  EXPECT_EQ(pixel(picture->loaded->texture, 3, 3), kBlue);
  auto missing = load_now(asset("cfg/absent.txt", AssetType::Text));
  EXPECT_TRUE(missing->failed);
}

// Catches missing or misworded log lines of a load, and diagnostics written with debug off.
TEST_F(ResManagerLoadTest, LoadLogLinesFollowTheDebugFlag) {
  write(assets_dir_, "x.txt", "x");
  run_frames(1);  // the manager starts
  EXPECT_TRUE(log_->contains("ResManager>>>>> persistentDataPath :" + data_dir_));
  load_now(asset("x.txt", AssetType::Text));
  load_now(asset("gone.txt", AssetType::Text));
  for (const char* line : {"ResManager>>>>> Load CurrentCount :1", "ResManager>>>>> Load CurrentCount :0",
                           "ResManager>>>>> Load Start :StreamingAssets->x.txt",
                           "ResManager>>>>> Load Success :StreamingAssets->x.txt",
                           "ResManager>>>>> Load error :StreamingAssets->gone.txt"}) {
    EXPECT_TRUE(log_->contains(line)) << line;
  }
  auto entries = log_->entries();
  auto error = std::find_if(entries.begin(), entries.end(),
                            [](const engine::LogEntry& e) { return e.message.find("Load error") != std::string::npos; });
  ASSERT_NE(error, entries.end());
  EXPECT_EQ(error->kind, engine::LogKind::Warning);

  log_->clear();
  manager->debug = false;
  load_now(asset("gone2.txt", AssetType::Text));
  EXPECT_EQ(log_->count("ResManager>>>>>"), 0u);
}

}  // namespace
}  // namespace sprout
