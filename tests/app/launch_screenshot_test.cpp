// Pixels of the launch screen as the scene renderer draws it: the launch canvas over the launch
// page, the bar's track and fill where the layout puts them, blended by the bar's group.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_services.h"
#include "app/launch_page_scene.h"
#include "app/main_app_launch_controller.h"
#include "engine/core/game_object.h"
#include "engine/render/image.h"
#include "engine/render/image_codec.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/canvas_group.h"
#include "tests/app/launch_fixture.h"

namespace sprout {
namespace {

using engine::Color32;

// The launch layout's colours (see launch_prefab_json).
constexpr Color32 kBackground{46, 125, 50, 255};
constexpr Color32 kTrack{27, 94, 32, 255};
constexpr Color32 kFill{252, 226, 62, 255};

// The bar is 800 x 40 with its centre 160 px above the bottom of a 1280 x 720 screen.
constexpr int kBarLeft = 240;
constexpr int kBarRow = 720 - 140;  // image rows count from the top

::testing::AssertionResult near(Color32 got, Color32 want, int tolerance = 3) {
  auto d = [](int a, int b) { return std::abs(a - b); };
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << ") instead of (" << int(want.r) << ", " << int(want.g) << ", "
                                       << int(want.b) << ")";
}

class LaunchScreenshotTest : public test::AppTest {
 protected:
  LaunchScreenshotTest() {
    updater_ = std::make_unique<test::ScriptedUpdater>(engine());
    set_launch_updater(updater_.get());
    app_services().play_background_music = [](std::shared_ptr<engine::AudioClip>) {};
    test::write_launch_bundle(data_dir_);
    add_launch_page_scene(engine().scenes());
    engine().scenes().load_scene(0);
  }

  MainAppLaunchController* run_launch_to_finish() {
    run_until([] {
      auto* c = MainAppLaunchController::Current();
      return c && c->phase() == MainAppLaunchController::Phase::Finished;
    }, 3000);
    run_frames(60);  // the bar reaches 80 %
    return MainAppLaunchController::Current();
  }

  engine::Image draw() {
    engine::Image frame;
    engine::SceneRenderer::of(engine()).render(frame);
    return frame;
  }

  std::unique_ptr<test::ScriptedUpdater> updater_;
};

// Catches: the launch canvas drawn under the page, a bar not placed by its anchors, a fill not
// following the progress, or a broken group alpha or blend (the half-faded probe).
TEST_F(LaunchScreenshotTest, TheBarIsDrawnWhereTheLayoutPutsIt) {
  auto* c = run_launch_to_finish();
  ASSERT_NE(c, nullptr);
  ASSERT_FLOAT_EQ(c->progress(), 0.8f);
  engine::Image frame = draw();
  ASSERT_EQ(frame.width(), 1280);
  ASSERT_EQ(frame.height(), 720);

  EXPECT_TRUE(near(frame.get_pixel(4, 4), kBackground));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft - 6, kBarRow), kBackground));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 6, kBarRow), kFill));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 630, kBarRow), kFill));   // 0.8 of 800 is 640
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 650, kBarRow), kTrack));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 794, kBarRow), kTrack));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 806, kBarRow), kBackground));
  EXPECT_TRUE(near(frame.get_pixel(kBarLeft + 6, kBarRow - 26), kBackground));  // above the bar

  // The label "80%" above the bar is drawn in white.
  int white = 0;
  for (int y = 720 - 214; y < 720 - 178; ++y) {
    for (int x = 600; x < 680; ++x) {
      Color32 p = frame.get_pixel(x, y);
      white += p.r > 220 && p.g > 220 && p.b > 220;
    }
  }
  EXPECT_GT(white, 20);

  // Half through the group every layer is blended at one half: the track over the background,
  // then the fill over that.
  c->loadingBarGroup->set_alpha(0.5f);
  engine::Image faded = draw();
  auto over = [](Color32 top, Color32 below) {
    return Color32{static_cast<uint8_t>((top.r + below.r + 1) / 2), static_cast<uint8_t>((top.g + below.g + 1) / 2),
                   static_cast<uint8_t>((top.b + below.b + 1) / 2), 255};
  };
  EXPECT_TRUE(near(faded.get_pixel(kBarLeft + 6, kBarRow), over(kFill, over(kTrack, kBackground))));
  EXPECT_TRUE(near(faded.get_pixel(kBarLeft + 700, kBarRow), over(kTrack, kBackground)));

  // Scaled about its centre, the bar covers the middle half only.
  c->loadingBarGroup->set_alpha(1.0f);
  c->loadingBarGroup->transform().set_local_scale({0.5f, 1.0f, 1.0f});
  engine::Image scaled = draw();
  EXPECT_TRUE(near(scaled.get_pixel(kBarLeft + 100, kBarRow), kBackground));
  EXPECT_TRUE(near(scaled.get_pixel(kBarLeft + 210, kBarRow), kFill));
  EXPECT_TRUE(near(scaled.get_pixel(kBarLeft + 590, kBarRow), kTrack));
  EXPECT_TRUE(near(scaled.get_pixel(kBarLeft + 610, kBarRow), kBackground));
}

// Catches: the page's own layout missing from the first frames (before the launch content
// arrives), or a screenshot request that writes no picture.
TEST_F(LaunchScreenshotTest, ScreenshotOfThePageIsWrittenAsPng) {
  const std::string path = data("shots/page.png");
  bool done = false, ok = false;
  engine::request_screenshot(engine(), path, 2, [&](bool success, const std::string&) {
    done = true;
    ok = success;
  });
  run_until([&] { return done; }, 10);
  ASSERT_TRUE(ok);
  auto bytes = test::read_bytes(path);
  engine::Image shot;
  ASSERT_TRUE(engine::decode_png(bytes, shot));
  ASSERT_EQ(shot.width(), 1280);
  // The page's green background, and no launch canvas yet.
  EXPECT_TRUE(near(shot.get_pixel(4, 4), Color32{120, 189, 84, 255}, 4));
}

}  // namespace
}  // namespace sprout
