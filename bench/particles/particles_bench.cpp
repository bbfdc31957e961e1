// The 2D particle emitter at its limit on one core: 16,383 live particles simulated and meshed
// (one pass: AdvanceTime writes each quad as it moves the particle) and rasterised onto a
// 1280x720 frame with "Sprites/Default". Prints the median time of each per frame and the
// frames per second of the whole; the target is >= 60 frames per second.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench/support/bench_result.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rasterizer.h"
#include "engine/render/texture.h"
#include "gameplay/toys/particle2d.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720, kFrames = 120;

// A 32x32 soft round spark.
std::shared_ptr<sprout::engine::Texture> spark() {
  auto t = sprout::engine::Texture::create(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double a = std::clamp(1.0 - std::hypot(x - 15.5, y - 15.5) / 16.0, 0.0, 1.0);
      t->mutable_image().set_pixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255)});
    }
  }
  return t;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace sprout;
  Particle2DConfig config;
  config.texture = spark();
  config.maxParticles = Particle2D::MAX_NUM_PARTICLES;
  config.lifespan = 2.0f;
  config.lifespanVariance = 0.5f;
  config.startSize = 24.0f;
  config.endSize = 6.0f;
  config.emitAngleVariance = 3.14159f;
  config.speed = 200.0f;
  config.speedVariance = 80.0f;
  config.gravityY = -120.0f;
  config.startRotationVariance = 3.14159f;
  config.endRotation = 6.0f;

  Particle2D particles;
  particles.Seed(1);
  particles.Init(nullptr, true);
  particles.SetParticle2DConfigVO(config, false);
  particles.emitterX = kWidth / 2.0f;
  particles.emitterY = kHeight / 2.0f;
  particles.Populate(Particle2D::MAX_NUM_PARTICLES);

  engine::Image frame(kWidth, kHeight, engine::Color32(20, 20, 40, 255));
  engine::Material material("Sprites/Default");
  material.set_main_texture(config.texture);
  const glm::mat4 mvp = glm::ortho(0.0f, static_cast<float>(kWidth), 0.0f, static_cast<float>(kHeight), -1.0f, 1.0f);

  std::vector<double> step_ms, raster_ms;
  int live_min = Particle2D::MAX_NUM_PARTICLES;
  for (int f = 0; f < kFrames; ++f) {
    auto t0 = Clock::now();
    particles.AdvanceTime(1.0f / 60.0f);
    step_ms.push_back(ms_since(t0));
    live_min = std::min(live_min, particles.numParticles());

    frame.fill(engine::Color32(20, 20, 40, 255));
    engine::Rasterizer raster(frame);
    auto t1 = Clock::now();
    raster.draw_mesh(*particles.mesh(), mvp, material);
    raster_ms.push_back(ms_since(t1));
  }
  const double step = bench::median(step_ms), draw = bench::median(raster_ms);
  std::printf("particles: %d live at least; simulate+mesh %.2f ms, raster %.2f ms per frame\n", live_min, step, draw);
  bench::print_result({"2D particles, 16,383: simulate and mesh per frame", bench::figure(step, "ms", 2), "-", -1, "1", "-"});
  bench::print_result({"2D particles, 16,383: raster 1280x720 per frame", bench::figure(draw, "ms", 2), "-", -1, "1", "-"});
  bench::print_result({"2D particles, 16,383: whole frame", bench::figure(1000.0 / (step + draw), "fps", 0), "-", -1, "1", "-"});
  return 0;
}
