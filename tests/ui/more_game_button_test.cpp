// The more-games button against the fake SDK on the virtual clock: its layout from the built-in
// prefab, the frame picture, the icon rotation (one icon, none, several; fades only with
// several; never the same icon twice; the icon cache), a failed icon load, the tap with and
// without indexed listeners, and the service's messages.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/one_shot_audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/bundle/prefab.h"
#include "engine/core/game_object.h"
#include "engine/io/file_util.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "platform/fake_sdk.h"
#include "platform/native_bridge.h"
#include "resources/builtin_resources.h"
#include "tests/support/engine_fixture.h"
#include "ui/more_game_button.h"

namespace sprout {
namespace {

constexpr const char* kLayout = R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "MoreGames",
  "transform": {"type": "RectTransform"},
  "children": [
    {"name": "BgImage", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
    {"name": "FrontImage", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
    {"name": "IconButton", "transform": {"type": "RectTransform", "fields": {"anchoredPosition": [30, 40]}},
     "components": [{"type": "Image"}]}],
  "components": [{"type": "MoreGameButton"}]}]})";

class MoreGameButtonTest : public test::EngineTest {
 protected:
  MoreGameButtonTest() : sdk_(std::make_shared<platform::FakeSdk>()) {
    platform::set_native_bridge(sdk_);
    restart_engine([](engine::EngineOptions& o) {
      o.profile.device_build = true;
      o.profile.platform = engine::RuntimePlatform::Android;
    });
    std::string why;
    auto layout = engine::Prefab::parse(kLayout, "[MoreGameButton]", &why);
    EXPECT_TRUE(layout) << why;
    BuiltinResources::current().add_prefab(MoreGameButton::kObjectName, layout);
    sdk_->set_answer("getButtonImagePath", picture("frame.png", 8));
  }
  ~MoreGameButtonTest() override { platform::set_native_bridge(nullptr); }

  // A PNG file of the given size below the test's folder; its path.
  std::string picture(const std::string& name, int size) {
    std::string path = root_ / name;
    auto bytes = engine::encode_png(engine::Image(size, size, {200, 100, 50, 255}));
    EXPECT_TRUE(engine::write_file_atomic(path, bytes));
    return path;
  }
  void icons(const std::vector<std::string>& paths) {
    std::string list;
    for (const auto& p : paths) list += p + ",";
    sdk_->set_answer("getIconsPathForEngine", list);
  }

  MoreGameButton* show() {
    engine::GameObject* go = MoreGameButton::ShowMoreGameBtn();
    EXPECT_NE(go, nullptr);
    run_frames(1);
    return go ? go->get_component<MoreGameButton>() : nullptr;
  }
  std::vector<int> reported_icons() const {
    std::vector<int> out;
    for (const auto& c : sdk_->calls()) {
      if (c.method == "moreGameIconChanged") out.push_back(std::get<int32_t>(c.args.at(0)));
    }
    return out;
  }
  // The icon's opacity each frame over `seconds`.
  std::vector<float> alphas(MoreGameButton* b, double seconds) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      run_frames(1);
      out.push_back(b->m_childImage->color().a);
    }
    return out;
  }

  std::shared_ptr<platform::FakeSdk> sdk_;
};

// Catches a layout that is not taken apart as the button needs it (frame picture shown,
// icon button centred and tappable only once an icon is on), and a missing start-up report.
TEST_F(MoreGameButtonTest, StartsFromTheBuiltInLayout) {
  icons({picture("a.png", 4)});
  MoreGameButton* b = show();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->game_object().name(), "[MoreGameButton]");
  ASSERT_TRUE(b->m_bgImage && b->m_Image && b->m_childImage);
  EXPECT_TRUE(b->m_Image->game_object().active_self());
  ASSERT_TRUE(b->m_Image->sprite());
  EXPECT_EQ(b->m_Image->sprite()->texture()->width(), 8);
  EXPECT_FLOAT_EQ(b->m_bgImage->color().a, 1.0f);
  EXPECT_EQ(sdk_->count("setGameObjName"), 1u);
  EXPECT_EQ(sdk_->last("setGameObjName")->args, (std::vector<platform::JavaArg>{std::string("[MoreGameButton]")}));
  ASSERT_NE(sdk_->last("sendEventByMap"), nullptr);
  EXPECT_EQ(std::get<std::string>(sdk_->last("sendEventByMap")->args.at(0)), "moregame_show");
  ASSERT_TRUE(run_until([&] { return b->m_childImage->sprite() != nullptr; }, 30));
  EXPECT_TRUE(b->m_childImage->raycast_target());
  EXPECT_TRUE(log_->contains("####LoadIconByWWW: 成功加载Icon精灵"));
}

// Catches the rotation's counting cases: one icon shown once without fades and no more passes,
// none leaving the image empty, and several never repeating the icon on display, fading out and
// in, and taking a loaded icon from the cache instead of reading it again.
TEST_F(MoreGameButtonTest, RotationByIconCount) {
  struct Case {
    int count;
    int passes;  // in 15 s: one at start, then one every 5 s (and the fades)
    bool fades;
  };
  for (const Case& c : std::vector<Case>{{0, 0, false}, {1, 1, false}, {2, 3, true}, {3, 3, true}}) {
    SCOPED_TRACE(c.count);
    restart_engine([](engine::EngineOptions& o) {
      o.profile.device_build = true;
      o.profile.platform = engine::RuntimePlatform::Android;
    });
    std::string why;
    BuiltinResources::current().add_prefab(MoreGameButton::kObjectName, engine::Prefab::parse(kLayout, "l", &why));
    sdk_->clear_calls();
    log_->clear();
    std::vector<std::string> paths;
    for (int i = 0; i < c.count; ++i) paths.push_back(picture("icon" + std::to_string(i) + ".png", 4));
    icons(paths);
    MoreGameButton* b = show();
    ASSERT_NE(b, nullptr);
    std::vector<float> a = alphas(b, 15.0);
    std::vector<int> shown = reported_icons();
    EXPECT_EQ(static_cast<int>(shown.size()), c.passes);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "pass " << i;
    bool faded = false;
    for (float x : a) faded |= x > 0.01f && x < 0.99f;
    EXPECT_EQ(faded, c.fades);
    EXPECT_EQ(b->m_childImage->sprite() != nullptr, c.count > 0);
    if (c.count >= 2) {
      // Every file was read once, however often it was shown.
      EXPECT_LE(log_->count("####LoadIconByWWW:file://"), static_cast<size_t>(c.count));
      EXPECT_LE(b->_iconSprites.size(), static_cast<size_t>(c.count));
    }
  }
}

// Catches a failed icon load that leaves the button reporting the icon that never came, while
// the one before is still on display.
TEST_F(MoreGameButtonTest, FailedIconKeepsTheOneOnDisplay) {
  const std::string good = picture("good.png", 4);
  const std::string bad = root_ / "bad.png";
  ASSERT_TRUE(engine::write_file_atomic(bad, std::string_view("not a picture")));
  icons({good, bad});
  MoreGameButton* b = show();
  ASSERT_NE(b, nullptr);
  // Run until the good icon is on display, then through the next pass.
  ASSERT_TRUE(run_until([&] { return b->m_childImage->sprite() != nullptr; }, 60 * 12));
  const auto sprite = b->m_childImage->sprite();
  const int good_index = b->m_showingIconIndex;
  alphas(b, 6.0);
  EXPECT_TRUE(log_->contains("####LoadIconByWWW, error:"));
  EXPECT_EQ(b->m_childImage->sprite(), sprite);
  EXPECT_EQ(b->m_showingIconIndex, good_index);
  EXPECT_FLOAT_EQ(b->m_childImage->color().a, 1.0f);
  b->OnClick();
  ASSERT_NE(sdk_->last("clickedMoreGameButton"), nullptr);
  EXPECT_EQ(sdk_->last("clickedMoreGameButton")->args, (std::vector<platform::JavaArg>{good_index}));
}

// Catches a tap that reports the wrong index (a tap before any icon must report 0), that
// reaches the service and the sound although an indexed listener took it, or that plays no
// click at the main camera.
TEST_F(MoreGameButtonTest, TapReportsTheIconOnDisplay) {
  icons({});
  MoreGameButton* b = show();
  ASSERT_NE(b, nullptr);
  engine::GameObject* cam = engine::GameObject::create("Main Camera");
  cam->set_tag("MainCamera");
  cam->add_component<engine::Camera>();
  cam->transform().set_position({0, 0, -10});
  b->clickSound = std::make_shared<engine::AudioClip>("click", std::vector<float>(800, 0.1f), 1, 8000);
  int plain = 0;
  b->OnMoreGameButtonClicked.subscribe([&] { ++plain; });

  b->m_childImage->game_object().get_component<engine::Button>()->press();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(sdk_->last("clickedMoreGameButton")->args, (std::vector<platform::JavaArg>{0}));
  engine::GameObject* sound = engine::GameObject::find(engine::OneShotAudio::kObjectName);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->transform().position(), glm::vec3(0, 0, -10));

  std::vector<int> indexed;
  b->OnMoreGameButtonClickedWithIndex.subscribe([&](int i) { indexed.push_back(i); });
  b->m_showingIconIndex = 2;
  sdk_->clear_calls();
  run_frames(30);  // the first click's sound is over
  b->OnClick();
  EXPECT_EQ(indexed, std::vector<int>{2});
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(sdk_->count("clickedMoreGameButton"), 0u);
  EXPECT_EQ(engine::GameObject::find(engine::OneShotAudio::kObjectName), nullptr);
}

// Catches the service's messages not reaching the button by its object name, and a fresh
// icon list that does not restart the rotation.
TEST_F(MoreGameButtonTest, ServiceMessages) {
  icons({});
  MoreGameButton* b = show();
  ASSERT_NE(b, nullptr);
  int appeared = 0, gone = 0;
  b->OnMoreGameAppear.subscribe([&] { ++appeared; });
  b->OnMoreGameDisappear.subscribe([&] { ++gone; });
  icons({picture("fresh.png", 4)});
  sdk_->send("[MoreGameButton]", "OnMoreGameDidAppear", "");
  sdk_->send("[MoreGameButton]", "OnMoreGameDownloadImagesFinished", "");
  sdk_->send("[MoreGameButton]", "OnMoreGameDidDisappear", "");
  ASSERT_TRUE(run_until([&] { return b->m_childImage->sprite() != nullptr; }, 60));
  EXPECT_EQ(appeared, 1);
  EXPECT_EQ(gone, 1);
  EXPECT_TRUE(log_->contains(">>>>>>OnMoreGameDownloadImagesFinished"));

  // Disabled, the rotation stops and forgets the icon on display.
  b->game_object().set_active(false);
  EXPECT_EQ(b->m_showingIconIndex, -1);
  EXPECT_TRUE(log_->contains("===MoreGameButton: OnDisable==="));
  sdk_->clear_calls();
  run_frames(400);
  EXPECT_TRUE(reported_icons().empty());
  b->game_object().set_active(true);
  EXPECT_TRUE(log_->contains("===MoreGameButton: OnEnable==="));
  EXPECT_EQ(reported_icons().size(), 1u);
}

}  // namespace
}  // namespace sprout
