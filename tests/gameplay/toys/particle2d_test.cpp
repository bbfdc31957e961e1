// The 2D particle simulator: capacity and rate, the emission's life from start to OnComplete,
// the particles' start values, and the mesh it writes for the renderers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "gameplay/toys/particle2d.h"

namespace sprout {
namespace {

// A config whose particles all live exactly `lifespan` seconds.
Particle2DConfig FixedLife(float lifespan, int maxParticles) {
  Particle2DConfig c;
  c.lifespan = lifespan;
  c.lifespanVariance = 0.0f;
  c.maxParticles = maxParticles;
  return c;
}

// Guards the capacity clamp and the rate derived from it: a capacity past the mesh's index
// limit, or a rate that ignores the lifespan, floods or starves the emitter.
TEST(Particle2D, CapacityAndEmissionRate) {
  struct Case {
    int maxParticles;
    float lifespan;
    int capacity;
    float rate;
  };
  const Case cases[] = {
      {20000, 2.0f, 16383, 8191.5f},
      {100, 2.0f, 100, 50.0f},
      {-5, 2.0f, 0, 0.0f},
      {100, 0.0f, 100, 10.0f},  // no lifespan: the rate stays as Init left it
  };
  for (const Case& c : cases) {
    Particle2D p;
    p.Init(nullptr, false);
    p.SetParticle2DConfigVO(FixedLife(c.lifespan, c.maxParticles), false);
    EXPECT_EQ(p.capacity(), c.capacity) << c.maxParticles;
    EXPECT_FLOAT_EQ(p.emissionRate, c.rate) << c.maxParticles;
    EXPECT_EQ(p.mesh()->vertices.size(), static_cast<size_t>(4 * c.capacity));
    EXPECT_EQ(p.mesh()->triangles.size(), static_cast<size_t>(6 * c.capacity));
  }
}

// Guards the emission's end: a one-second emitter must stop emitting, keep its live particles
// until they expire, call OnComplete exactly once (not again on every later frame) and read
// as over afterwards.
TEST(Particle2D, OneSecondEmitterCompletesOnce) {
  Particle2D p;
  p.Seed(7);
  p.Init(nullptr, false);
  Particle2DConfig c = FixedLife(0.5f, 20);
  c.isLooop = false;
  c.defaultDuration = 1.0f;
  p.SetParticle2DConfigVO(c, false);
  int completions = 0;
  p.OnComplete = [&] { ++completions; };
  p.Play();
  const float dt = 1.0f / 60.0f;
  float t = 0.0f;
  int most = 0;
  for (; t < 1.0f - dt / 2; t += dt) {
    p.AdvanceTime(dt);
    most = std::max(most, p.numParticles());
  }
  EXPECT_GT(most, 0);
  EXPECT_LE(most, 20);
  EXPECT_EQ(completions, 0);
  for (int frame = 0; frame < 3; ++frame) p.AdvanceTime(dt);
  EXPECT_FALSE(p.isEmitting());
  EXPECT_GT(p.numParticles(), 0);  // emission over, particles still alive
  EXPECT_EQ(completions, 0);
  for (int frame = 0; frame < 120; ++frame) p.AdvanceTime(dt);
  EXPECT_EQ(p.numParticles(), 0);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(p.isOver());
  // Playing again is a new emission with its own completion.
  p.Play(0.1f);
  for (int frame = 0; frame < 120; ++frame) p.AdvanceTime(dt);
  EXPECT_EQ(completions, 2);
}

// Guards the lifespan rule: a particle drawn with no life is never emitted, so its slot
// stays free and no quad of it is drawn.
TEST(Particle2D, NoLifeNoParticle) {
  Particle2D p;
  p.Init(nullptr, true);
  Particle2DConfig c = FixedLife(-1.0f, 10);
  p.SetParticle2DConfigVO(c, false);
  p.Play();
  p.AdvanceTime(0.5f);
  p.Populate(5);
  EXPECT_EQ(p.numParticles(), 0);
  EXPECT_TRUE(p.isOver());
}

// Guards the start values: rotation with and without an end rotation, the size in picture
// units, the emit direction and the colour delta that reaches the end colour at death.
TEST(Particle2D, StartValuesFollowTheConfig) {
  auto texture = engine::Texture::create(32, 16);
  for (bool endRotation : {true, false}) {
    Particle2D p;
    p.Seed(3);
    p.Init(nullptr, false);
    Particle2DConfig c = FixedLife(2.0f, 4);
    c.texture = texture;
    c.startSize = 64.0f;
    c.startSizeVariance = 0.0f;
    c.endSize = 16.0f;
    c.endSizeVariance = 0.0f;
    c.emitAngle = std::numbers::pi_v<float> / 2;
    c.emitAngleVariance = 0.0f;
    c.speedVariance = 0.0f;
    c.startRotation = 0.5f;
    c.endRotation = 1.5f;
    c.enableEndRotation = endRotation;
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    p.SetParticle2DConfigVO(c, false);
    p.Populate(0);
    p.Play();
    p.AdvanceTime(0.001f);
    ASSERT_EQ(p.numParticles(), 1);
    // Let it live its whole life.
    for (int k = 0; k < 10; ++k) p.AdvanceTime(0.2f - 0.0001f);
    const PDParticle& q = p.particle(0);
    EXPECT_NEAR(q.rotation, endRotation ? 1.5f : 0.5f, 1e-3) << endRotation;
    EXPECT_NEAR(q.scale, 16.0f / 32.0f, 1e-3);
    EXPECT_NEAR(q.color.b, 1.0f, 1e-3);
    EXPECT_NEAR(q.color.a, 0.0f, 1e-3);
    EXPECT_NEAR(q.x, 0.0f, 1e-3);  // straight up: no sideways motion
    EXPECT_GT(q.y, 150.0f);
  }
}

// Guards the mesh layout the renderers rely on: triangle order, the depth step per slot, the
// cell UVs with and without a sprite, and the corners of a rotated quad.
TEST(Particle2D, MeshLayout) {
  Particle2D p;
  p.Init(nullptr, false);
  p.SetParticle2DConfigVO(FixedLife(1.0f, 3), false);
  const engine::Mesh& m = *p.mesh();
  const std::uint32_t slot1[] = {6, 5, 4, 4, 7, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.triangles[6 + k], slot1[k]);
  EXPECT_FLOAT_EQ(m.vertices[8].z, -0.00001f * 8);
  EXPECT_EQ(m.uv[4], glm::vec2(0, 1));
  EXPECT_EQ(m.uv[6], glm::vec2(1, 0));

  auto texture = engine::Texture::create(100, 50);
  auto sprite = engine::Sprite::create(texture, engine::Rect{10, 0, 20, 25}, {0.5f, 0.5f}, 100.0f, "s");
  ASSERT_TRUE(sprite);
  Particle2DConfig c = FixedLife(1.0f, 2);
  c.sprite = sprite;
  c.startRotation = std::numbers::pi_v<float> / 2;
  c.startRotationVariance = 0.0f;
  c.enableEndRotation = false;
  c.speed = 0.0f;
  c.speedVariance = 0.0f;
  p.SetParticle2DConfigVO(c, false);
  const engine::Rect r = sprite->uv_rect();
  EXPECT_EQ(p.uvs()[0], glm::vec2(r.x + r.width, r.y + r.height));
  EXPECT_EQ(p.uvs()[2], glm::vec2(r.x, r.y));
  EXPECT_FLOAT_EQ(p.textureWidth(), 20.0f);

  p.Populate(1);
  p.AdvanceTime(0.0f);
  ASSERT_EQ(p.numParticles(), 1);
  // A quarter turn: hw = 10, hh = 12.5, so the top-left corner lands at (-12.5, -10).
  const glm::vec3 tl = p.vertices()[0];
  EXPECT_NEAR(tl.x, -12.5f, 1e-4);
  EXPECT_NEAR(tl.y, -10.0f, 1e-4);
  const glm::vec3 br = p.vertices()[2];
  EXPECT_NEAR(br.x, 12.5f, 1e-4);
  EXPECT_NEAR(br.y, 10.0f, 1e-4);
}

// Guards the hub against a script's or file's absurd step: a huge, infinite or NaN time must
// end the call promptly and leave the particles finite.
TEST(Particle2D, AbsurdStepsEndPromptly) {
  for (float step : {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -5.0f}) {
    Particle2D p;
    p.Init(nullptr, true);
    p.SetParticle2DConfigVO(FixedLife(0.001f, 16383), false);
    p.AdvanceTime(step);
    p.AdvanceTime(0.01f);
    for (int i = 0; i < p.numParticles(); ++i) {
      ASSERT_TRUE(std::isfinite(p.particle(i).x)) << step;
    }
    for (const glm::vec3& v : p.vertices()) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << step;
  }
}

}  // namespace
}  // namespace sprout
