// Saving a picture into the album folder on a device, and the result message the saving
// wrapper sends to its receiver.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/io/file_util.h"
#include "platform/internal_sdk_manager_script.h"
#include "platform/plugin_manager.h"
#include "platform/share_controller_script.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;
using platform::PluginManager;

class SaveToAlbumTest : public PlatformTest {
 protected:
  SaveToAlbumTest() {
    use_device(true);
    pm_ = PluginManager::Instance();
    pm_->OnImageSaveSuccessed.subscribe([this] { events.push_back("saved"); });
    pm_->OnImageSaveFailed.subscribe([this] { events.push_back("failed"); });
  }
  std::string storage() const { return root_ / "sdcard"; }
  PluginManager* pm_;
  std::vector<std::string> events;
  const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 1, 2, 3, 4};
};

// Catches the file written elsewhere than storage/folder/<timestamp>.png, with other bytes,
// or the gallery not told about it.
TEST_F(SaveToAlbumTest, SavesIntoTheFolderAndIndexesTheFile) {
  sdk_->set_answer("getSdCardPath", storage());
  pm_->internalSDk()->saveToAlbum(png, static_cast<int>(png.size()), "SproutPictures");
  ASSERT_EQ(events, std::vector<std::string>{"saved"});
  const auto* refresh = sdk_->last("refreshDCIM");
  ASSERT_NE(refresh, nullptr);
  std::string path = std::get<std::string>(refresh->args[0]);
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(storage()) / "SproutPictures");
  std::string name = fs::path(path).filename().string();
  EXPECT_EQ(name.size(), 14u + 4u) << name;  // yyyyMMddHHmmss.png
  EXPECT_EQ(name.substr(14), ".png");
  EXPECT_EQ(engine::read_file(path), png);
}

// Catches two saves within one second writing the same file name, so that the second
// picture replaces the first (a child's drawing lost).
TEST_F(SaveToAlbumTest, SavesWithinOneSecondKeepEveryPicture) {
  sdk_->set_answer("getSdCardPath", storage());
  const std::vector<std::vector<uint8_t>> pictures = {{0x89, 'P', 'N', 'G', 1}, {0x89, 'P', 'N', 'G', 2},
                                                      {0x89, 'P', 'N', 'G', 3}};
  for (const auto& p : pictures) pm_->internalSDk()->saveToAlbum(p, static_cast<int>(p.size()), "SproutPictures");
  auto path = pm_->sharePlugin()->SaveImage("SproutPictures", pictures[0], static_cast<int>(pictures[0].size()));
  ASSERT_TRUE(path);
  std::vector<std::string> paths;
  for (const auto& c : sdk_->calls()) {
    if (c.method == "refreshDCIM") paths.push_back(std::get<std::string>(c.args[0]));
  }
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths.back(), *path);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(fs::path(paths[i]).extension(), ".png");
    EXPECT_EQ(engine::read_file(paths[i]), pictures[i % pictures.size()]);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(paths[i], paths[j]);
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(storage()) / "SproutPictures")) files += e.is_regular_file();
  EXPECT_EQ(files, 4u);
}

// Catches a missing storage path, no bytes, or a folder name that climbs out of the storage
// folder leading anywhere but a failure message.
TEST_F(SaveToAlbumTest, FailuresSendSavedFailed) {
  struct Case {
    const char* name;
    const char* storage_answer;  // JSON
    std::string folder;
    int length;
  } cases[] = {
      {"no storage path", "null", "Pics", 8},
      {"empty storage path", R"("")", "Pics", 8},
      {"no bytes", nullptr, "Pics", 0},
      {"folder climbing out", nullptr, "../outside", 8},
      {"absolute folder", nullptr, "/tmp/elsewhere", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    ASSERT_TRUE(sdk_->set_answer_json("getSdCardPath", c.storage_answer ? c.storage_answer : "\"" + storage() + "\""));
    sdk_->clear_calls();
    pm_->internalSDk()->saveToAlbum(png, c.length, c.folder);
    EXPECT_EQ(events, std::vector<std::string>{"failed"});
    EXPECT_EQ(sdk_->count("refreshDCIM"), 0u);
  }
  EXPECT_FALSE(fs::exists(root_ / "outside"));
}

// Catches the failure message text, and a message sent to a receiver that is not there.
TEST_F(SaveToAlbumTest, ResultGoesToTheStoredReceiverWithItsText) {
  struct Probe : engine::Component {
    Probe() {
      on_message("OnSaveImageFailed", [this](const engine::MessageValue& v) { got.push_back(engine::message_text(v)); });
      on_message("OnSaveImageSuccessed", [this](const engine::MessageValue& v) { got.push_back(engine::message_text(v)); });
    }
    std::vector<std::string> got;
  };
  auto* probe = engine::GameObject::create("[Gallery]")->add_component<Probe>();
  platform::ShareControllerScript share;
  share.SetGameObjectNameForShare("[Gallery]");
  sdk_->set_answer_json("getSdCardPath", "null");
  EXPECT_FALSE(share.SaveImage("Pics", png, 8));
  sdk_->set_answer("getSdCardPath", storage());
  auto path = share.SaveImage("Pics", png, 8);
  ASSERT_TRUE(path);
  EXPECT_EQ(probe->got, (std::vector<std::string>{"saved failed", "saved successfully"}));
  EXPECT_TRUE(events.empty()) << "the plugin manager is not this wrapper's receiver";
  // No receiver by that name: nothing is sent, nothing breaks.
  share.SetGameObjectNameForShare("[Gone]");
  EXPECT_TRUE(share.SaveImage("Pics", png, 8));
}

// Catches the save doing anything off device.
TEST_F(SaveToAlbumTest, NothingHappensOffDevice) {
  use_device(false);
  PluginManager* pm = PluginManager::Instance();
  int events_seen = 0;
  pm->OnImageSaveFailed.subscribe([&] { ++events_seen; });
  pm->OnImageSaveSuccessed.subscribe([&] { ++events_seen; });
  sdk_->set_answer("getSdCardPath", storage());
  sdk_->clear_calls();
  pm->internalSDk()->saveToAlbum(png, 8, "Pics");
  EXPECT_FALSE(platform::ShareControllerScript().SaveImage("Pics", png, 8));
  EXPECT_EQ(events_seen, 0);
  EXPECT_TRUE(sdk_->calls().empty());
}

}  // namespace
}  // namespace sprout::test
