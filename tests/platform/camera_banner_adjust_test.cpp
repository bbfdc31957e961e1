// The banner squeeze of a camera: the target fraction from the banner's size (clamped), the
// ease toward it and its snapping, the matrix, the black bar, the reset when the banner goes,
// and the static switches.
#include <string>

#include <gtest/gtest.h>
#include <glm/mat4x4.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "platform/camera_banner_adjust.h"
#include "platform/plugin_manager.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using platform::CameraBannerAdjust;
using platform::PluginManager;

class CameraBannerAdjustTest : public PlatformTest {
 protected:
  void start(bool device, int screen_w, int screen_h) {
    restart_engine([&](engine::EngineOptions& o) {
      o.profile.device_build = device;
      o.profile.platform = device ? engine::RuntimePlatform::Android : engine::RuntimePlatform::Desktop;
      o.profile.screen_width = screen_w;
      o.profile.screen_height = screen_h;
    });
    PluginManager::Instance();
  }
  CameraBannerAdjust* make(bool debug = false) {
    engine::GameObject* go = engine::GameObject::create("Main Camera");
    go->set_active(false);
    camera_ = go->add_component<engine::Camera>();
    camera_->set_orthographic(true);
    adjust_ = go->add_component<CameraBannerAdjust>();
    adjust_->debug = debug;
    go->set_active(true);
    run_frames(1);
    return adjust_;
  }
  void banner(bool on) {
    PluginManager::Instance()->game_object().send_message(on ? "OnAdsExpanded" : "OnAdsCollapsed",
                                                          std::string(R"({"ad_type":2720})"));
  }
  void banner_height(int pixels) { sdk_->set_answer("getAdBannerHeight", pixels); }
  float bar_height() const {
    engine::RectTransform* bar = CameraBannerAdjust::bottom();
    return bar ? bar->rect().height : -1.0f;
  }

  engine::Camera* camera_ = nullptr;
  CameraBannerAdjust* adjust_ = nullptr;
};

// Catches a target fraction computed from the wrong size, a negative one for a banner taller
// than the screen, notch pixels left out, or a matrix that does not follow the fraction.
TEST_F(CameraBannerAdjustTest, TargetFractionFromTheBannerHeight) {
  const struct {
    const char* name;
    bool device;
    int screen_w, screen_h;
    int banner_h;
    float scale;
  } cases[] = {
      {"100 px on 2000 px", true, 1000, 2000, 100, 0.95f},
      {"taller than the screen", true, 1000, 2000, 3000, 0.0f},
      {"no SDK, a notch only", false, 1000, 2200, 0, 1.0f - 34.0f / 2200.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.device, c.screen_w, c.screen_h);
    banner_height(c.banner_h);
    make(/*debug=*/!c.device);
    const glm::mat4 own = camera_->default_projection_matrix();
    banner(true);
    run_frames(60 * 4);
    EXPECT_FLOAT_EQ(adjust_->heightScale(), c.scale);
    EXPECT_FLOAT_EQ(adjust_->currentHeightScale(), c.scale);
    EXPECT_NEAR(bar_height(), (1.0f - c.scale) * c.screen_h, 1e-2f);
    const glm::mat4 p = camera_->projection_matrix();
    EXPECT_FLOAT_EQ(p[1][1], own[1][1] * c.scale);
    EXPECT_FLOAT_EQ(p[3][1], own[3][1] + 1.0f - c.scale);
    EXPECT_EQ(p[0][0], own[0][0]);
  }
}

// Catches an ease that jumps, overshoots, never arrives (or keeps recomputing tiny steps), or
// a bar that does not follow the applied fraction.
TEST_F(CameraBannerAdjustTest, EaseGrowsTheBarAndSnapsOnArrival) {
  start(true, 1000, 2000);
  banner_height(100);
  make();
  banner(true);
  float last_bar = 0.0f;
  for (int frame = 0; frame < 30; ++frame) {
    run_frames(1);
    EXPECT_GT(bar_height(), last_bar);
    EXPECT_LT(bar_height(), 100.0f);
    EXPECT_NEAR(bar_height(), adjust_->offsetY() * 2000.0f, 1e-3f);
    last_bar = bar_height();
  }
  // 0.05 * e^(-3t) is below the snap distance after about 2.1 s, far from float precision.
  run_frames(60 * 2 + 10);
  EXPECT_EQ(adjust_->currentHeightScale(), 0.95f);
  // Once there the matrix is left alone: a camera change made since is not overwritten.
  camera_->reset_projection_matrix();
  run_frames(5);
  EXPECT_FALSE(camera_->has_custom_projection());
}

// Catches a squeeze that stays after the banner goes, a camera left with a custom matrix at
// full height, a new size read while the banner stays, or the old size kept for the next one.
TEST_F(CameraBannerAdjustTest, BannerGoneEasesBackAndTheNextSizeIsReadAgain) {
  start(true, 1000, 2000);
  banner_height(100);
  make();
  banner(true);
  run_frames(60 * 4);
  banner_height(300);  // reported while the same banner stays: ignored
  run_frames(30);
  EXPECT_FLOAT_EQ(adjust_->heightScale(), 0.95f);

  banner(false);
  run_frames(60 * 4);
  EXPECT_EQ(adjust_->currentHeightScale(), 1.0f);
  EXPECT_FLOAT_EQ(bar_height(), 0.0f);
  EXPECT_FALSE(camera_->has_custom_projection());

  banner(true);
  run_frames(60 * 4);
  EXPECT_FLOAT_EQ(adjust_->heightScale(), 0.85f);
  EXPECT_NEAR(bar_height(), 300.0f, 1e-2f);
}

// Catches a component acting off device without debug, or switches that leave the squeeze on
// (or lose it when switched back).
TEST_F(CameraBannerAdjustTest, OffDeviceIdleAndTheStaticSwitches) {
  start(false, 1000, 2000);
  make(/*debug=*/false);
  banner(true);
  run_frames(60);
  EXPECT_EQ(adjust_->currentHeightScale(), 1.0f);
  EXPECT_EQ(CameraBannerAdjust::bottom(), nullptr);
  EXPECT_FALSE(camera_->has_custom_projection());

  start(true, 1000, 2000);
  banner_height(200);
  make();
  banner(true);
  run_frames(60 * 4);
  CameraBannerAdjust::Disable();
  EXPECT_FALSE(adjust_->enabled());
  EXPECT_FALSE(camera_->has_custom_projection());
  EXPECT_FALSE(CameraBannerAdjust::bottom()->game_object().active_in_hierarchy());
  CameraBannerAdjust::Enable();
  EXPECT_TRUE(adjust_->enabled());
  EXPECT_TRUE(CameraBannerAdjust::bottom()->game_object().active_in_hierarchy());
  EXPECT_FLOAT_EQ(camera_->projection_matrix()[3][1], camera_->default_projection_matrix()[3][1] + 0.1f);
}

}  // namespace
}  // namespace sprout::test
