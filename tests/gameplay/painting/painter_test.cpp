// Painter: initialisation, the eraser table, strokes, stamps, colour cycling and the canvas
// operations, driven through screen points of a 64 x 64 scene.
#include "gameplay/painting/painter.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/render_texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/painting/paint_stroke.h"
#include "tests/gameplay/painting/painting_fixture.h"
#include "tests/support/golden_image.h"

namespace sprout::test {
namespace {

using engine::Color;
using engine::ShaderProperty;
using gameplay::Painter;

class PainterTest : public PaintingTest {
 protected:
  PainterTest() { camera = make_camera(); }

  Painter* make_painter(Painter::PaintType type, bool init = true) {
    auto* go = engine::GameObject::create("Painter");
    auto* p = go->add_component<Painter>();
    p->paintType = type;
    p->set_canvas_size(kSize, kSize);
    p->penMat = pen_material(round_brush(8));
    p->canvasMat = std::make_shared<engine::Material>(type == Painter::PaintType::Scribble ? "Sprout/Painter/Scribble"
                                                                                          : "Sprout/Painter/Canvas");
    p->set_sourceTex(quadrant_picture());
    if (init) p->Init();
    return p;
  }

  // One stroke through the points (canvas pixels), then the end of it.
  void stroke(Painter* p, std::initializer_list<glm::vec2> points) {
    for (glm::vec2 q : points) p->Drawing(screen_at(q.x, q.y), camera, p->renderTexture().get());
    p->EndDraw();
  }

  static int painted(const engine::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.get_pixel(x, y).a > 0;
    return n;
  }

  engine::Camera* camera = nullptr;
};

// Guards Init against running on without its materials, or reporting success without the
// overlay material (the component must stay uninitialised and say why).
TEST_F(PainterTest, InitRefusesMissingMaterials) {
  struct Case {
    const char* what;
    bool pen, canvas, canvas2;
    Painter::PaintType type;
    const char* logged;
  };
  const Case cases[] = {
      {"no pen", false, true, true, Painter::PaintType::Scribble, "Pen And CanvasMat is Null."},
      {"no canvas", true, false, true, Painter::PaintType::DrawLine, "Pen And CanvasMat is Null."},
      {"overlay without canvasMat2", true, true, false, Painter::PaintType::ScribbleOverlay, "canvasMat2 is Null."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter* p = make_painter(c.type, false);
    if (!c.pen) p->penMat.reset();
    if (!c.canvas) p->canvasMat.reset();
    if (c.canvas2) p->canvasMat2 = std::make_shared<engine::Material>("Sprout/Painter/Overlay");
    log_->clear();
    p->Init();
    EXPECT_FALSE(p->isInited());
    EXPECT_TRUE(log_->contains(c.logged));
    p->Drawing(screen_at(10, 10), camera, nullptr);  // uninitialised: silently nothing
  }
}

// Guards the pen table: wrong blend factors make the eraser paint or the pen erase.
TEST_F(PainterTest, EraserSwitchSetsThePenTable) {
  struct Case {
    Painter::PaintType type;
    bool eraser;
    float src, dst, factor;  // factor -1: "_FactorA" left unset
  };
  const Case cases[] = {
      {Painter::PaintType::Scribble, false, 5, 1, -1},   {Painter::PaintType::Scribble, true, 0, 10, -1},
      {Painter::PaintType::DrawLine, false, 5, 10, 1},   {Painter::PaintType::DrawLine, true, 0, 10, 0},
      {Painter::PaintType::DrawColorfulLine, true, 0, 10, 0}, {Painter::PaintType::None, false, 5, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.eraser);
    Painter* p = make_painter(c.type, false);
    p->set_isErase(c.eraser);
    p->Init();
    const engine::Material& pen = *p->penMat;
    EXPECT_EQ(pen.get_float(ShaderProperty::BlendSrc, -1), c.src);
    EXPECT_EQ(pen.get_float(ShaderProperty::BlendDst, -1), c.dst);
    EXPECT_EQ(pen.get_float(ShaderProperty::FactorA, -1), c.factor);
    EXPECT_EQ(pen.get_float(ShaderProperty::Cutoff, -1), 0.0f);
  }
  // Writing the current value touches nothing.
  Painter* p = make_painter(Painter::PaintType::Scribble);
  p->penMat->set_float(ShaderProperty::Cutoff, 0.5f);
  p->set_isErase(false);
  EXPECT_EQ(p->penMat->get_float(ShaderProperty::Cutoff), 0.5f);
}

// Guards the stroke start: the first point only starts the stroke, and a finger that does not
// move paints nothing; a missing target or camera is an error, not a crash.
TEST_F(PainterTest, StrokesStartWithoutADotAndRejectMissingArguments) {
  for (bool vector : {true, false}) {
    SCOPED_TRACE(vector);
    Painter* p = make_painter(Painter::PaintType::DrawLine);
    p->useVectorGraphic = vector;
    p->Drawing(screen_at(20, 20), camera, p->renderTexture().get());
    EXPECT_EQ(painted(p->renderTexture()->image()), 0);
    p->Drawing(screen_at(20, 20), camera, p->renderTexture().get());
    EXPECT_EQ(painted(p->renderTexture()->image()), 0);
    p->Drawing(screen_at(40, 20), camera, p->renderTexture().get());
    EXPECT_GT(painted(p->renderTexture()->image()), 0);
  }
  Painter* p = make_painter(Painter::PaintType::DrawLine);
  log_->clear();
  p->Drawing(screen_at(20, 20), camera, nullptr);
  p->Drawing(screen_at(20, 20), nullptr, p->renderTexture().get());
  EXPECT_EQ(log_->count("Painter>>> Drawing without"), 2u);
  EXPECT_FALSE(p->isDrawing());
}

// Guards the stamp loop: a zero or negative spacing, a zero-wide pen or a long jump with a
// tiny pen must end, with a bounded number of stamps.
TEST_F(PainterTest, StampLoopAlwaysEnds) {
  auto rt = engine::RenderTexture::create(kSize, kSize);
  auto pen = pen_material(round_brush(8));
  struct Case {
    const char* what;
    float scale, damp;
    glm::vec2 to;
    bool draws;
  };
  const Case cases[] = {
      {"zero spacing", 1.0f, 0.0f, {40, 10}, true},
      {"negative spacing", 1.0f, -1.0f, {40, 10}, true},
      {"zero-wide pen", 0.0f, 0.02f, {40, 10}, false},
      {"tiny pen, long jump", 0.001f, 0.02f, {1e7f, 1e7f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gameplay::SegmentPen s;
    s.material = pen.get();
    s.brush = pen->texture_ptr(ShaderProperty::MainTex);
    s.brush_scale = c.scale;
    s.lerp_damp = c.damp;
    s.vector = false;
    s.draw_outside = true;
    s.canvas = {0, 0, kSize, kSize};
    int n = gameplay::draw_segment(*rt, {10, 10}, c.to, s);
    EXPECT_LE(n, gameplay::kMaxStampsPerSegment);
    EXPECT_EQ(n > 0, c.draws);
  }
}

// Guards the palette: the first goal is the second entry, and a palette of fewer than two
// colours (which would index past its end) keeps the pen colour.
TEST_F(PainterTest, ColourCyclingStartsAtTheSecondEntryAndSurvivesShortPalettes) {
  engine().time().delta_time = 0.5;
  struct Case {
    std::vector<Color> palette;
    Color after_one;
  };
  const Color white = Color::white(), red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const Case cases[] = {
      {{red, blue}, {0.5f, 0.5f, 1.0f, 1.0f}},  // halfway from white to blue
      {{red}, white},
      {{}, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette.size());
    Painter* p = make_painter(Painter::PaintType::DrawColorfulLine);
    p->paintColorful = c.palette;
    p->Drawing(screen_at(10, 10), camera, p->renderTexture().get());
    EXPECT_EQ(p->penColor(), c.after_one);
    EXPECT_EQ(p->penMat->get_color(ShaderProperty::Color), c.after_one);
  }
}

// Guards the click test of the unit square (u = 1 is outside) and the modes where the
// finished scribble must not be shown.
TEST_F(PainterTest, ClickOutsideAndCompleteInLineModesDrawNothing) {
  Painter* p = make_painter(Painter::PaintType::Scribble);
  p->ClickDraw(screen_at(64, 32), camera);
  p->ClickDraw(screen_at(32, 0), camera);
  EXPECT_EQ(painted(p->renderTexture()->image()), 0);
  p->ClickDraw(screen_at(63, 32), camera);
  EXPECT_GT(painted(p->renderTexture()->image()), 0);

  for (auto type : {Painter::PaintType::DrawLine, Painter::PaintType::DrawColorfulLine}) {
    Painter* line = make_painter(type);
    line->ShowScribbleComplete();
    EXPECT_EQ(painted(line->renderTexture()->image()), 0);
  }
  Painter* s = make_painter(Painter::PaintType::Scribble);
  s->ShowScribbleComplete();
  EXPECT_EQ(painted(s->renderTexture()->image()), kSize * kSize);
}

// Guards the UI painter: local points are measured from the rectangle's pivot, and the raw
// image on the object shows the canvas.
TEST_F(PainterTest, UiPaintersMeasureFromThePivot) {
  struct Case {
    glm::vec2 pivot;
    glm::vec3 local;
    int x, y;  // the canvas pixel the stamp centres on
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, {16, 48, 0}, 16, 16},
      {{0.5f, 0.5f}, {0, 0, 0}, 32, 32},
      {{1.0f, 0.0f}, {-8, 8, 0}, 56, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 100 + c.y);
    auto* go = engine::RectTransform::create_object("UI painter");
    engine::RectTransform::of(*go)->set_pivot(c.pivot);
    auto* image = go->add_component<engine::RawImage>();
    auto* p = go->add_component<Painter>();
    p->isUGUI = true;
    p->paintType = Painter::PaintType::DrawLine;
    p->set_canvas_size(kSize, kSize);
    p->penMat = pen_material(round_brush(4));
    p->canvasMat = std::make_shared<engine::Material>("Sprout/Painter/Canvas");
    p->Init();
    EXPECT_EQ(image->texture(), p->renderTexture());
    p->ClickDraw(c.local, nullptr, nullptr, 1.0f, nullptr, nullptr, true);
    const engine::Image& img = p->renderTexture()->image();
    EXPECT_GT(img.get_pixel(c.x, c.y).a, 0);
    EXPECT_GT(img.get_pixel(c.x - 1, c.y - 1).a, 0);
    EXPECT_EQ(img.get_pixel(c.x + 3, c.y).a, 0);
  }
}

// Golden renders of the modes: each guards the look of one way of painting (shape, colour,
// blending) against silent changes in the stroke or the shaders.
TEST_F(PainterTest, GoldenRenders) {
  {
    SCOPED_TRACE("scribble reveal");
    Painter* p = make_painter(Painter::PaintType::Scribble);
    p->brushScale = 1.5f;
    stroke(p, {{8, 12}, {56, 20}, {10, 36}, {54, 50}});
    EXPECT_TRUE(matches_golden(compose(*p->canvasMat), "gameplay/painting/golden/scribble_reveal.png"));
  }
  {
    SCOPED_TRACE("line");
    Painter* p = make_painter(Painter::PaintType::DrawLine);
    p->set_penColor({0.1f, 0.3f, 0.9f, 1.0f});
    stroke(p, {{8, 56}, {32, 8}, {56, 56}});
    EXPECT_TRUE(matches_golden(compose(*p->canvasMat), "gameplay/painting/golden/line.png"));
  }
  {
    SCOPED_TRACE("colour cycling");
    engine().time().delta_time = 0.2;
    Painter* p = make_painter(Painter::PaintType::DrawColorfulLine);
    p->paintColorful = {{1, 0, 0, 1}, {0, 0.8f, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i <= 12; ++i) {
      p->Drawing(screen_at(6.0f + 4.0f * i, 32.0f + (i % 2 ? 10.0f : -10.0f)), camera, p->renderTexture().get());
    }
    EXPECT_TRUE(matches_golden(compose(*p->canvasMat), "gameplay/painting/golden/colour_cycle.png"));
  }
  {
    SCOPED_TRACE("eraser");
    Painter* p = make_painter(Painter::PaintType::DrawLine);
    p->set_penColor({0.9f, 0.2f, 0.1f, 1.0f});
    p->brushScale = 3.0f;
    stroke(p, {{8, 32}, {56, 32}});
    p->set_isErase(true);
    p->brushScale = 1.0f;
    stroke(p, {{32, 8}, {32, 56}});
    EXPECT_TRUE(matches_golden(compose(*p->canvasMat), "gameplay/painting/golden/eraser.png"));
  }
  for (bool vector : {true, false}) {
    SCOPED_TRACE(vector ? "vector" : "stamp");
    Painter* p = make_painter(Painter::PaintType::DrawLine);
    p->useVectorGraphic = vector;
    p->drawLerpDamp = 0.5f;  // stamps 4 pixels apart show as beads
    p->set_penColor({0.0f, 0.0f, 0.0f, 0.6f});
    stroke(p, {{8, 16}, {56, 48}});
    EXPECT_TRUE(matches_golden(compose(*p->canvasMat),
                               vector ? "gameplay/painting/golden/vector.png" : "gameplay/painting/golden/stamp.png"));
  }
}

}  // namespace
}  // namespace sprout::test
