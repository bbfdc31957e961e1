// Particle2DSystem in a scene: it plays on its own, completes once, hides and removes itself
// when asked, and its particles show among sprites where the camera looks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "gameplay/toys/particle2d_system.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

using engine::Color32;

class Particle2DSystemTest : public EngineTest {
 protected:
  static constexpr int kW = 200, kH = 100;

  Particle2DSystemTest() {
    engine().profile().screen_width = kW;
    engine().profile().screen_height = kH;
  }

  // A still burst: every particle at the emitter, red, 20 pixels wide, living `lifespan`.
  static Particle2DConfig StillBurst(float lifespan, bool loop) {
    Particle2DConfig c;
    c.texture = engine::Texture::create(8, 8, Color32(255, 255, 255, 255));
    c.maxParticles = 20;
    c.lifespan = lifespan;
    c.lifespanVariance = 0.0f;
    c.isLooop = loop;
    c.defaultDuration = 1.0f;
    c.speed = c.speedVariance = 0.0f;
    c.startSize = c.endSize = 20.0f;
    c.startSizeVariance = c.endSizeVariance = 0.0f;
    c.startColor = c.endColor = engine::Color(1, 0, 0, 1);
    return c;
  }

  Particle2DSystem* MakeSystem(const std::string& name, Particle2DConfig config, glm::vec3 position) {
    auto* go = engine::GameObject::create(name);
    go->transform().set_position(position);
    // Particle sizes are picture pixels: 100 to a world unit, as sprites.
    go->transform().set_local_scale(glm::vec3(0.01f));
    auto* s = go->add_component<Particle2DSystem>();
    s->configValues = std::move(config);
    return s;
  }
};

// Guards the emission's end in a scene: a one-second burst calls OnComplete exactly once,
// hides its renderer when over, and with autoRemove destroys its object; without it the
// object stays.
TEST_F(Particle2DSystemTest, BurstCompletesOnceAndRemovesItself) {
  auto* removed = MakeSystem("Removed", StillBurst(0.5f, false), {0, 0, 0});
  removed->autoRemove = true;
  auto* kept = MakeSystem("Kept", StillBurst(0.5f, false), {0, 0, 0});
  engine::Ref<engine::GameObject> removed_go(&removed->game_object());
  run_frames(1);
  ASSERT_NE(removed->Emitter(), nullptr);
  ASSERT_NE(kept->Emitter(), nullptr);
  int removed_done = 0, kept_done = 0;
  removed->Emitter()->Seed(11);
  removed->Emitter()->OnComplete = [&] { ++removed_done; };
  kept->Emitter()->OnComplete = [&] { ++kept_done; };
  run_frames(30);
  EXPECT_GT(kept->Emitter()->numParticles(), 0);
  EXPECT_TRUE(kept->game_object().get_component<engine::MeshRenderer>()->enabled());
  run_frames(120);
  EXPECT_EQ(removed_done, 1);
  EXPECT_EQ(kept_done, 1);
  EXPECT_FALSE(removed_go);
  EXPECT_TRUE(kept->Emitter()->isOver());
  EXPECT_FALSE(kept->game_object().get_component<engine::MeshRenderer>()->enabled());
}

// Guards the delayed start: nothing is emitted before delayPlay has passed, then it plays.
TEST_F(Particle2DSystemTest, DelayPlayWaits) {
  auto* s = MakeSystem("Delayed", StillBurst(1.0f, true), {0, 0, 0});
  s->delayPlay = 0.5f;
  run_frames(10);
  ASSERT_NE(s->Emitter(), nullptr);
  EXPECT_EQ(s->Emitter()->numParticles(), 0);
  EXPECT_FALSE(s->Emitter()->isPlaying());
  run_frames(40);
  EXPECT_GT(s->Emitter()->numParticles(), 0);
}

// Guards the drawing: the burst shows in its colour at its object's place, drawn over a sprite
// that sorts before it, and nowhere else; a sprite beside it still shows.
TEST_F(Particle2DSystemTest, BurstShowsAmongSprites) {
  auto* cam_go = engine::GameObject::create("Main Camera");
  cam_go->transform().set_position({0, 0, -10});
  auto* cam = cam_go->add_component<engine::Camera>();
  cam->set_orthographic(true);
  cam->set_orthographic_size(0.5f);
  cam->set_background_color(engine::Color(0, 0, 0, 1));

  auto green = engine::Texture::create(40, 40, Color32(0, 255, 0, 255));
  auto* sprite_go = engine::GameObject::create("Sprite");
  sprite_go->transform().set_position({0.5f, 0, 0});
  sprite_go->add_component<engine::SpriteRenderer>()->set_sprite(
      engine::Sprite::create(green, engine::Rect{0, 0, 40, 40}, {0.5f, 0.5f}, 100.0f, "green"));
  auto* under = engine::GameObject::create("Under");
  under->transform().set_position({-0.5f, 0, 0});
  under->add_component<engine::SpriteRenderer>()->set_sprite(
      engine::Sprite::create(green, engine::Rect{0, 0, 40, 40}, {0.5f, 0.5f}, 100.0f, "under"));
  auto* s = MakeSystem("Burst", StillBurst(1.0f, true), {-0.5f, 0, 0});
  s->sortingOrder = 1;
  run_frames(20);

  engine::Image screen;
  engine::SceneRenderer::current().render(screen);
  auto at = [&](int x, int y) { return screen.get_pixel(x, kH - 1 - y); };
  auto near = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  };
  EXPECT_TRUE(near(at(50, 50), Color32(255, 0, 0, 255)));  // the burst over the sprite under it
  EXPECT_TRUE(near(at(35, 50), Color32(0, 255, 0, 255)));  // that sprite beyond the 20-pixel quads
  EXPECT_TRUE(near(at(150, 50), Color32(0, 255, 0, 255)));  // the sprite beside it
  EXPECT_TRUE(near(at(100, 90), Color32(0, 0, 0, 255)));    // background
}

}  // namespace
}  // namespace sprout::test
