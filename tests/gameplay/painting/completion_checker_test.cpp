// The completion checkers: sampling check points from tiny pictures, clicks, reverse clicks,
// strokes and progress, for both checker types.
#include "gameplay/painting/completion_checker.h"

#include <gtest/gtest.h>

#include "gameplay/painting/painter.h"
#include "gameplay/painting/render_texture_painter.h"
#include "tests/gameplay/painting/painting_fixture.h"

namespace sprout::test {
namespace {

using gameplay::CheckPoints;
using gameplay::PaintCompleteChecker;
using gameplay::PainterProgressChecker;

// A picture of `w` x `h` transparent pixels with the listed (x, y from the bottom) alphas.
std::shared_ptr<engine::Texture> picture(int w, int h, std::vector<std::tuple<int, int, std::uint8_t>> alphas) {
  auto t = engine::Texture::create(w, h, {255, 255, 255, 0});
  for (auto [x, y, a] : alphas) t->mutable_image().set_pixel(x, h - 1 - y, {255, 255, 255, a});
  return t;
}

class CheckerTest : public PaintingTest {
 protected:
  CheckerTest() { camera = make_camera(); }

  PaintCompleteChecker* make_checker(int brush = 16) {
    auto* go = engine::GameObject::create("Checked");
    auto* painter = go->add_component<gameplay::RenderTexturePainter>();
    painter->penTex = round_brush(brush);
    auto* c = go->add_component<PaintCompleteChecker>();
    c->start();
    return c;
  }

  engine::Camera* camera = nullptr;
};

// Guards the sampling rules: the strict alpha threshold, the grid multiples, the bottom-up
// rows and the centred local units.
TEST_F(CheckerTest, SamplingFollowsTheGridAndTheAlphaThreshold) {
  auto pen = engine::Texture::create(16, 16);  // grid step 4 x 4 at brush scale 1
  struct Case {
    const char* what;
    std::shared_ptr<engine::Texture> pic;
    std::vector<glm::vec2> points;
  };
  const Case cases[] = {
      {"fully transparent", picture(16, 16, {}), {}},
      {"alpha at the threshold", picture(16, 16, {{4, 4, 10}}), {}},
      {"alpha above the threshold", picture(16, 16, {{4, 4, 11}}), {{-0.04f, -0.04f}}},
      {"on and off the grid", picture(16, 16, {{4, 8, 255}, {5, 8, 255}}), {{-0.04f, 0.0f}}},
      {"bottom row first", picture(16, 16, {{0, 12, 255}, {0, 0, 255}}), {{-0.08f, -0.08f}, {-0.08f, 0.04f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintCompleteChecker* checker = make_checker();
    ASSERT_TRUE(checker->SetDataByTexture(c.pic.get(), pen.get(), 1.0f));
    ASSERT_NE(checker->checkData, nullptr);
    EXPECT_EQ(checker->checkData->gridSize, glm::vec2(4, 4));
    ASSERT_EQ(checker->checkData->checkPoints.size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(checker->checkData->checkPoints[i].x, c.points[i].x, 1e-6f);
      EXPECT_NEAR(checker->checkData->checkPoints[i].y, c.points[i].y, 1e-6f);
    }
  }
}

// Guards the zero grid step (a tiny pen or brush scale), which would loop forever, and the
// unreadable picture: both are refused and logged, the old record kept.
TEST_F(CheckerTest, ZeroGridAndUnreadablePicturesAreRefused) {
  PaintCompleteChecker* checker = make_checker();
  auto pic = picture(8, 8, {{0, 0, 255}});
  auto tiny = engine::Texture::create(3, 3);
  EXPECT_FALSE(checker->SetDataByTexture(pic.get(), tiny.get(), 1.0f));
  auto pen = engine::Texture::create(16, 16);
  EXPECT_FALSE(checker->SetDataByTexture(pic.get(), pen.get(), 0.0f));
  pic->set_readable(false);
  EXPECT_FALSE(checker->SetDataByTexture(pic.get(), pen.get(), 1.0f));
  EXPECT_EQ(checker->checkData, nullptr);
  EXPECT_EQ(log_->count("PaintCheck>>>"), 3u);
}

// Guards progress at its ends: 0 after a reset, 1 with every point gone, and 1 (not NaN)
// when the picture gave no points at all.
TEST_F(CheckerTest, ProgressRunsFromZeroToOne) {
  PaintCompleteChecker* checker = make_checker();
  auto pen = engine::Texture::create(16, 16);
  auto pic = picture(64, 64, {{32, 32, 255}, {36, 32, 255}});
  ASSERT_TRUE(checker->SetDataByTexture(pic.get(), pen.get(), 1.0f));
  EXPECT_EQ(checker->Progress(), 0.0f);
  checker->ClickDraw(screen_at(32, 32), camera);
  EXPECT_EQ(checker->Progress(), 1.0f);

  ASSERT_TRUE(checker->SetDataByTexture(picture(8, 8, {}).get(), pen.get(), 1.0f));
  EXPECT_EQ(checker->Progress(), 1.0f);
}

// Guards the stroke start (the first call only starts it, a still finger removes nothing)
// and the reverse click, which restores only what clicks removed.
TEST_F(CheckerTest, StrokesAndReverseClicks) {
  PaintCompleteChecker* checker = make_checker();
  auto pen = engine::Texture::create(16, 16);
  // Points at canvas x 16 and x 48 on the middle row: (-0.16, 0) and (0.16, 0).
  auto pic = picture(64, 64, {{16, 32, 255}, {48, 32, 255}});
  ASSERT_TRUE(checker->SetDataByTexture(pic.get(), pen.get(), 1.0f));
  checker->Drawing(screen_at(16, 32), camera);
  checker->Drawing(screen_at(16, 32), camera);
  EXPECT_EQ(checker->points().remaining(), 2);
  checker->EndDraw();

  EXPECT_TRUE(checker->CheckPosValid(screen_at(48, 32), camera));
  checker->ClickDraw(screen_at(48, 32), camera);
  EXPECT_FALSE(checker->CheckPosValid(screen_at(48, 32), camera));
  checker->Drawing(screen_at(10, 32), camera);
  checker->Drawing(screen_at(24, 32), camera);  // passes over (16, 32)
  checker->EndDraw();
  EXPECT_EQ(checker->points().remaining(), 0);
  checker->ClickDraw(screen_at(16, 32), camera, true);  // stroked away: stays gone
  EXPECT_EQ(checker->points().remaining(), 0);
  checker->ClickDraw(screen_at(48, 32), camera, true);  // clicked away: comes back
  EXPECT_EQ(checker->points().remaining(), 1);
}

// Guards replays of a picture whose record is shared (a loaded asset): the checker that works
// on the record's own list copies it first, so the next replay still has every point; with
// canResetData the record is never touched.
TEST_F(CheckerTest, SharedRecordsKeepTheirPoints) {
  auto asset = std::make_shared<gameplay::ScribbleCheckData>();
  asset->gridSize = {4, 4};
  asset->checkPoints = {{0, 0}, {0.3f, 0.3f}};
  for (bool can_reset : {false, true}) {
    SCOPED_TRACE(can_reset);
    PaintCompleteChecker* checker = make_checker();
    checker->canResetData = can_reset;
    checker->checkData = asset;
    checker->Reset();
    checker->ClickDraw(screen_at(32, 32), camera);
    EXPECT_EQ(checker->points().remaining(), 1);
    EXPECT_EQ(asset->checkPoints.size(), 2u);
  }
}

// Guards the other checker's pen source (the painter's pen material) and its default, and a
// checker used in the frame it was added (before its start), which must still find the brush.
TEST_F(CheckerTest, ProgressCheckerReadsThePaintersPenMaterial) {
  auto* go = engine::GameObject::create("Painter");
  auto* painter = go->add_component<gameplay::Painter>();
  painter->penMat = pen_material(round_brush(20));
  painter->brushScale = 2.0f;
  auto* checker = go->add_component<PainterProgressChecker>();
  checker->Reset();
  EXPECT_TRUE(checker->canResetData);
  EXPECT_EQ(checker->painter(), painter);
  EXPECT_NEAR(checker->points().lerp_size().x, 0.2f, 1e-6f);
  EXPECT_NEAR(checker->points().radius(), 0.15f, 1e-6f);
}

}  // namespace
}  // namespace sprout::test
