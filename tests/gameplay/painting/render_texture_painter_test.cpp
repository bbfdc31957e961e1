// RenderTexturePainter: what Init makes, the clicks it refuses, what Dispose frees (and
// keeps), refused paint types and resizing a live canvas.
#include "gameplay/painting/render_texture_painter.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "tests/gameplay/painting/painting_fixture.h"

namespace sprout::test {
namespace {

using engine::ShaderProperty;
using gameplay::RenderTexturePainter;

class RenderTexturePainterTest : public PaintingTest {
 protected:
  RenderTexturePainterTest() { camera = make_camera(); }

  RenderTexturePainter* make_painter(int type) {
    auto* go = engine::GameObject::create("RTPainter");
    auto* p = go->add_component<RenderTexturePainter>();
    EXPECT_TRUE(p->set_paintType(type));
    p->set_paintShader("Sprout/Painter/Pen");
    p->set_scribbleShader("Sprout/Painter/Scribble");
    p->penTex = round_brush(8);
    p->set_canvasWidth(kSize);
    p->set_canvasHeight(kSize);
    return p;
  }

  static float quad_width(const engine::MeshRenderer& r) {
    return r.mesh()->vertices[0].x - r.mesh()->vertices[2].x;
  }

  engine::Camera* camera = nullptr;
};

// Guards the canvas size taken from the source picture and the quad built at that size.
TEST_F(RenderTexturePainterTest, CanvasAndQuadTakeTheSourceSize) {
  RenderTexturePainter* p = make_painter(0);
  p->set_sourceTexture(engine::Texture::create(300, 200, {255, 255, 255, 255}));
  p->Init();
  EXPECT_EQ(p->renderTexture()->width(), 300);
  EXPECT_EQ(p->renderTexture()->height(), 200);
  auto* r = p->game_object().get_component<engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(quad_width(*r), 3.0f);
  EXPECT_FLOAT_EQ(r->mesh()->vertices[0].y - r->mesh()->vertices[1].y, 2.0f);
  EXPECT_EQ(r->material(), p->canvasMat());
  EXPECT_EQ(p->canvasMat()->get_texture(ShaderProperty::RenderTex), p->renderTexture());
}

// Guards the line mode's materials: the pen's alpha is the pen colour's, the canvas white.
TEST_F(RenderTexturePainterTest, LineModeMaterials) {
  RenderTexturePainter* p = make_painter(1);
  p->set_penColor({0.2f, 0.4f, 0.6f, 0.3f});
  p->Init();
  EXPECT_FLOAT_EQ(p->penMat()->get_float(ShaderProperty::Alpha), 0.3f);
  EXPECT_EQ(p->canvasColor(), engine::Color::white());
  EXPECT_EQ(p->penMat()->get_float(ShaderProperty::CullMode), 2.0f);
  EXPECT_EQ(p->canvasMat()->get_texture(ShaderProperty::MainTex), p->renderTexture());
}

// Guards clicks at the far edges of the unit square (UV 1.0 is outside), which would stamp on
// the opposite side or outside the canvas.
TEST_F(RenderTexturePainterTest, ClicksOnOrPastTheFarEdgeDrawNothing) {
  RenderTexturePainter* p = make_painter(1);
  p->Init();
  for (glm::vec3 at : {screen_at(64, 32), screen_at(32, 0), screen_at(70, 70)}) p->ClickDraw(at, camera);
  const engine::Image& img = p->renderTexture()->image();
  int painted = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) painted += img.get_pixel(x, y).a > 0;
  EXPECT_EQ(painted, 0);
  p->ClickDraw(screen_at(32, 32), camera);
  EXPECT_GT(p->renderTexture()->image().get_pixel(32, 32).a, 0);
}

// Guards Dispose: it frees what Init made (so Init can rebuild) and leaves a renderer that the
// content placed on the object.
TEST_F(RenderTexturePainterTest, DisposeRemovesOnlyWhatInitAdded) {
  RenderTexturePainter* p = make_painter(0);
  p->Init();
  p->Dispose();
  engine().run_frames(1);
  EXPECT_FALSE(p->isInited());
  EXPECT_EQ(p->game_object().get_component<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(p->renderTexture(), nullptr);
  p->Init();
  EXPECT_TRUE(p->isInited());
  EXPECT_NE(p->game_object().get_component<engine::MeshRenderer>(), nullptr);

  auto* go = engine::GameObject::create("Placed");
  auto* placed = go->add_component<engine::MeshRenderer>();
  auto* q = go->add_component<RenderTexturePainter>();
  q->set_paintShader("Sprout/Painter/Pen");
  q->Init();
  EXPECT_EQ(placed->material(), q->canvasMat());
  q->Dispose();
  engine().run_frames(1);
  EXPECT_EQ(go->get_component<engine::MeshRenderer>(), placed);
  EXPECT_EQ(placed->material(), nullptr);
}

// Guards the paint type: a number outside the enumeration would leave Init without a pen
// material and the next stroke without anything to draw with.
TEST_F(RenderTexturePainterTest, PaintTypeOutsideTheEnumerationIsRefused) {
  RenderTexturePainter* p = make_painter(1);
  for (int bad : {3, -1, 99, 101}) {
    log_->clear();
    EXPECT_FALSE(p->set_paintType(bad));
    EXPECT_TRUE(log_->contains("RenderTexturePainter>>> paint type"));
  }
  EXPECT_EQ(p->paintType(), RenderTexturePainter::PaintType::DrawLine);
  p->Init();
  ASSERT_NE(p->penMat(), nullptr);
  p->Drawing(screen_at(10, 10), camera);
  p->Drawing(screen_at(50, 10), camera);
  EXPECT_GT(p->renderTexture()->image().get_pixel(30, 10).a, 0);
}

// Guards resizing a live canvas: the canvas and the quad follow the new size, and sizes of
// 1 or less are ignored.
TEST_F(RenderTexturePainterTest, ResizingALiveCanvasRebuildsTheQuad) {
  RenderTexturePainter* p = make_painter(1);
  p->Init();
  p->set_canvasWidth(128);
  p->set_canvasHeight(1);
  EXPECT_EQ(p->renderTexture()->width(), 128);
  EXPECT_EQ(p->renderTexture()->height(), kSize);
  auto* r = p->game_object().get_component<engine::MeshRenderer>();
  EXPECT_FLOAT_EQ(quad_width(*r), 1.28f);
  EXPECT_EQ(p->canvasMat()->get_texture(ShaderProperty::MainTex), p->renderTexture());
}

// Guards the finished picture: shown in Scribble, never in the line modes.
TEST_F(RenderTexturePainterTest, ShowScribbleCompleteOnlyInScribbleAndNone) {
  struct Case {
    int type;
    bool shows;
  };
  for (const Case& c : {Case{0, true}, Case{100, true}, Case{1, false}, Case{2, false}}) {
    SCOPED_TRACE(c.type);
    RenderTexturePainter* p = make_painter(c.type);
    p->useSourceTexSize = false;
    p->set_sourceTexture(quadrant_picture());
    p->Init();
    p->ShowScribbleComplete();
    EXPECT_EQ(p->renderTexture()->image().get_pixel(5, 5).a == 255, c.shows);
  }
}

}  // namespace
}  // namespace sprout::test
