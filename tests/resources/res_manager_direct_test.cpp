// The resource manager's direct loads: which copy of a picture they take, how the result is
// made, their failure line and callback, that they share and remember nothing, and that a url
// cannot reach outside the content folders.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using engine::Color32;

class ResManagerDirectTest : public test::ResManagerTest {
 protected:
  struct Result {
    std::shared_ptr<engine::Texture> texture;
    std::vector<std::string> failed;
    bool answered() const { return texture || !failed.empty(); }
  };

  std::shared_ptr<Result> load_texture(const std::string& url, bool read_only = true, bool use_search_path = true) {
    auto out = std::make_shared<Result>();
    manager->LoadTexture2DFromStreamingAsset(
        url, [out](const std::shared_ptr<engine::Texture>& t) { out->texture = t; }, true, read_only,
        [out](const std::string& u) { out->failed.push_back(u); }, use_search_path);
    run_until_io([&] { return out->answered(); });
    return out;
  }

  const Color32 red{255, 0, 0, 255};
  const Color32 green{0, 255, 0, 255};
  const Color32 blue{0, 0, 255, 255};
};

// Catches the package copy winning over the writable one, a reversed variant not turned back,
// the wrong variant tried first, the read-only flag or the search path ignored, and a result
// that is not clamped.
TEST_F(ResManagerDirectTest, TakesTheRightCopyAndMakesTheTexture) {
  struct Case {
    const char* name;
    bool data_plain, assets_plain, assets_reversed, encrypted_first, read_only;
    Color32 expected;
  };
  // Package plain is red, package reversed is green, the writable copy is blue.
  const Case cases[] = {
      {"package plain", false, true, false, false, true, red},
      {"only the reversed variant", false, false, true, false, false, green},
      {"writable copy wins", true, true, true, false, true, blue},
      {"reversed first when asked", false, true, true, true, false, green},
      {"plain first by default", false, true, true, false, false, red},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rel = "pics/p" + std::to_string(n++) + ".png";
    if (c.data_plain) write(data_dir_, "ui/" + rel, png(3, 2, blue));
    if (c.assets_plain) write(assets_dir_, "ui/" + rel, png(3, 2, red));
    if (c.assets_reversed) write_reversed(assets_dir_, "ui/" + rel, png(3, 2, green));
    manager->searchPath = "ui/";
    manager->priorityLoadEncrypted = c.encrypted_first;
    auto out = load_texture(rel, c.read_only);
    ASSERT_TRUE(out->texture) << (out->failed.empty() ? "" : out->failed[0]);
    EXPECT_EQ(out->texture->width(), 3);
    EXPECT_EQ(pixel(out->texture, 1, 1), c.expected);
    EXPECT_EQ(out->texture->readable(), !c.read_only);
    EXPECT_EQ(out->texture->wrap_mode(), engine::WrapMode::Clamp);
  }
  // Without the search path the url is taken from the folder's top.
  write(assets_dir_, "top.png", png(1, 1, red));
  EXPECT_TRUE(load_texture("top.png", true, false)->texture);
}

// Catches a failure without its line or callback, a failure remembered (the next call must
// try again), direct loads entering the manager's tables, and two loads sharing one texture.
TEST_F(ResManagerDirectTest, FailsPlainlyAndRemembersNothing) {
  auto missing = load_texture("none.png");
  ASSERT_EQ(missing->failed.size(), 1u);
  const std::string url = assets_dir_ + "/none.png";  // the package folder on a desktop build
  EXPECT_EQ(missing->failed[0], url);
  EXPECT_TRUE(log_->contains("ResManager>>>>> LoadTexture2DFromStreamingAsset Fail:" + url));
  EXPECT_FALSE(log_->contains("none.png.txt"));

  write(assets_dir_, "none.png", png(2, 2, red));
  auto first = load_texture("none.png");
  auto second = load_texture("none.png");
  ASSERT_TRUE(first->texture && second->texture);
  EXPECT_NE(first->texture, second->texture);
  EXPECT_EQ(manager->LoadedCount(), 0u);
  EXPECT_EQ(manager->CurrentCount(), 0);
  EXPECT_FALSE(manager->IsFailed("none.png"));
}

// Catches a sprite load that keeps the texture load's read-only default, a sprite not over the
// whole picture, the pivot or the scale not as given, and a load without a callback crashing.
TEST_F(ResManagerDirectTest, SpriteLoadKeepsItsTextureReadable) {
  write(assets_dir_, "s.png", png(4, 2, green));
  std::shared_ptr<engine::Sprite> sprite;
  manager->LoadSpriteFromStreamingAsset("s.png", [&](const std::shared_ptr<engine::Sprite>& s) { sprite = s; },
                                        glm::vec2(0.25f, 1.0f));
  run_until_io([&] { return sprite != nullptr; });
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(sprite->texture()->readable());
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 4, 2}));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.25f, 1.0f));
  EXPECT_FLOAT_EQ(sprite->pixels_per_unit(), 100.0f);

  bool failed = false;
  manager->LoadSpriteFromStreamingAsset("s.png", nullptr, glm::vec2(0.5f), true, [&](const std::string&) { failed = true; });
  run_frames(5);
  EXPECT_FALSE(failed);
}

// Catches a url or search path that climbs out of the content folders being read: a picture
// beside them must never load, and the refusal is logged and reported.
TEST_F(ResManagerDirectTest, UrlsStayInsideTheContentFolders) {
  write(root_.str(), "secret.png", png(1, 1, red));
  struct Case {
    const char* search_path;
    const char* url;
  };
  const Case cases[] = {{"", "../secret.png"}, {"../", "secret.png"}, {"ui/", "../../secret.png"}, {"", "a/../../secret.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search_path) + c.url);
    log_->clear();
    manager->searchPath = c.search_path;
    auto out = load_texture(c.url);
    EXPECT_FALSE(out->texture);
    ASSERT_EQ(out->failed.size(), 1u);
    EXPECT_EQ(out->failed[0], c.url);
    EXPECT_TRUE(log_->contains("the path leaves the content folders"));
  }
}

}  // namespace
}  // namespace sprout
