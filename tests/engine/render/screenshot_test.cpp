// Screenshots: captured frames, PNG files now and at a given frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/image_codec.h"
#include "engine/render/screenshot.h"
#include "tests/engine/render/scene_test_support.h"

namespace sprout::test {
namespace {

class ScreenshotTest : public SceneTest {
 protected:
  static engine::Image read_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Image img;
    engine::decode_png(bytes, img);
    return img;
  }
};

// Moves its object one unit-tenth to the right each frame, so a picture tells its frame.
class Stepper : public engine::Component {
 public:
  void update() override {
    transform().set_position({-0.9f + 0.1f * static_cast<float>(engine::time().frame_count), 0, 0});
  }
};

// A saved screenshot decodes to the screen size with the scene's pixels, opaque even where the
// frame holds blended alpha: catches a wrong size, rows upside down, or see-through pictures.
TEST_F(ScreenshotTest, SavedFileDecodesToTheScreen) {
  make_camera("Main", engine::Color32(0, 0, 255, 0));  // the default background has alpha 0
  auto* s = make_sprite("Half", solid(40, 20, kRed), {0.1f, 0.2f, 0});  // screen x 110..149, y 70..89
  s->set_color(engine::Color(1, 1, 1, 0.5f));
  const std::string path = root_ / "shots/one.png";  // the folder does not exist yet
  std::string error;
  ASSERT_TRUE(engine::save_screenshot(engine(), path, &error)) << error;
  engine::Image img = read_png(path);
  ASSERT_EQ(img.width(), kW);
  ASSERT_EQ(img.height(), kH);
  EXPECT_TRUE(near_rgb(img.get_pixel(120, row(75)), engine::Color32(128, 0, 128, 255)));
  EXPECT_EQ(img.get_pixel(120, row(75)).a, 255);
  EXPECT_EQ(img.get_pixel(5, row(5)), engine::Color32(0, 0, 255, 255));
}

// A requested screenshot is taken of exactly the asked frame, once, and reported: catches a
// picture of the wrong frame, a second save, or a request that never fires.
TEST_F(ScreenshotTest, RequestSavesTheAskedFrame) {
  make_camera();
  auto* s = make_sprite("Mover", solid(10, 10, kRed), {0, 0, 0}, {0.0f, 0.0f});
  s->game_object().add_component<Stepper>();
  const std::string path = root_ / "frame3.png";
  int calls = 0;
  bool result = false;
  engine::request_screenshot(engine(), path, 3, [&](bool ok, const std::string&) {
    ++calls;
    result = ok;
  });
  run_frames(2);
  EXPECT_FALSE(std::filesystem::exists(path));
  run_frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  engine::Image img = read_png(path);
  ASSERT_EQ(img.width(), kW);
  // Frame 3: x = -0.6 world, screen 40..49.
  EXPECT_TRUE(near_rgb(img.get_pixel(45, row(55)), kRed));
  EXPECT_TRUE(near_rgb(img.get_pixel(55, row(55)), kBlack));
  EXPECT_TRUE(log_->contains("saved to"));
}

// A path that cannot be written reports failure and leaves the frame loop going: catches a
// failure that is swallowed or that throws out of the render phase.
TEST_F(ScreenshotTest, UnwritablePathIsReported) {
  make_camera();
  const std::string blocker = root_ / "file";
  std::ofstream(blocker) << "x";
  std::string error;
  bool ok = true;
  engine::request_screenshot(engine(), blocker + "/shot.png", 1, [&](bool r, const std::string& e) {
    ok = r;
    error = e;
  });
  run_frames(2);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log_->contains("not saved"));
}

}  // namespace
}  // namespace sprout::test
