// Particle2DUGUI on a canvas: its turned quads land where its rectangle is, it takes no
// pointer rays, and nothing is drawn once the burst is over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "gameplay/toys/particle2d_ugui.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

using engine::Color32;

class Particle2DUGUITest : public EngineTest {
 protected:
  Particle2DUGUITest() {
    engine().profile().screen_width = 400;
    engine().profile().screen_height = 300;
  }

  // An emitter whose rectangle's origin is at screen (x, y) of an overlay canvas.
  Particle2DUGUI* MakeEmitter(float x, float y, Particle2DConfig config) {
    auto* canvas_go = engine::RectTransform::create_object("Canvas");
    canvas_go->add_component<engine::Canvas>();
    auto* go = engine::RectTransform::create_object("Particles", &canvas_go->transform());
    auto* rt = engine::RectTransform::of(*go);
    rt->set_anchors(glm::vec2(0.0f), glm::vec2(0.0f));
    rt->set_pivot(glm::vec2(0.0f));
    rt->set_size_delta(glm::vec2(10, 10));
    rt->set_anchored_position(glm::vec2(x, y));
    auto* p = go->add_component<Particle2DUGUI>();
    p->configValues = std::move(config);
    return p;
  }

  // One still particle 40 by 10 pixels, turned a quarter, blue, living `lifespan` seconds.
  static Particle2DConfig TurnedBar(float lifespan) {
    Particle2DConfig c;
    c.texture = engine::Texture::create(40, 10, Color32(255, 255, 255, 255));
    c.maxParticles = 1;
    c.lifespan = lifespan;
    c.lifespanVariance = 0.0f;
    c.isLooop = false;
    c.defaultDuration = 0.1f;
    c.speed = c.speedVariance = 0.0f;
    c.startSize = c.endSize = 40.0f;
    c.startSizeVariance = c.endSizeVariance = 0.0f;
    c.startRotation = std::numbers::pi_v<float> / 2;
    c.startRotationVariance = 0.0f;
    c.enableEndRotation = false;
    c.startColor = c.endColor = engine::Color(0, 0, 1, 1);
    return c;
  }

  static bool Near(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  }
};

// Guards the canvas path: the particle is drawn as a turned quad (tall, not wide) around its
// rectangle's origin, the graphic takes no rays, and an over burst draws nothing.
TEST_F(Particle2DUGUITest, TurnedQuadsOnACanvas) {
  auto* p = MakeEmitter(200, 150, TurnedBar(0.5f));
  EXPECT_FALSE(p->raycast_target());
  run_frames(5);
  ASSERT_NE(p->Emitter(), nullptr);
  ASSERT_EQ(p->Emitter()->numParticles(), 1);

  engine::Image frame(400, 300, Color32(0, 0, 0, 255));
  auto stats = engine::UIRenderer::render(frame);
  EXPECT_EQ(stats.meshes, 1);
  auto at = [&](int x, int y) { return frame.get_pixel(x, 299 - y); };
  const Color32 blue(0, 0, 255, 255), black(0, 0, 0, 255);
  EXPECT_TRUE(Near(at(200, 150), blue));
  EXPECT_TRUE(Near(at(201, 168), blue));   // along the turned long side
  EXPECT_TRUE(Near(at(201, 132), blue));
  EXPECT_TRUE(Near(at(218, 150), black));  // where the upright bar would reach
  EXPECT_TRUE(Near(at(182, 150), black));

  run_frames(60);
  EXPECT_TRUE(p->Emitter()->isOver());
  engine::Image after(400, 300, Color32(0, 0, 0, 255));
  EXPECT_EQ(engine::UIRenderer::render(after).meshes, 0);
}

}  // namespace
}  // namespace sprout::test
