// 1,000 draggable sprites with box colliders and one finger dragging one of them across the
// screen: the frame's physics and drag cost (every SpriteDrag reads the touch each frame, the
// dragged one follows it and runs its hover query, the 2D world syncs and steps), against
// Box2D's own step of the same world alone. One physics step per frame. Prints milliseconds per
// frame (mean and 95th percentile); the target is 2 ms for physics + drag on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/input/input_timeline.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d_world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "gameplay/touch/sprite_drag.h"

namespace engine = sprout::engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSprites = 1000;
constexpr int kFrames = 600;

struct Stats {
  std::vector<double> ms;
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / static_cast<double>(ms.size());
  }
  double p95() {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() * 95 / 100];
  }
};

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

int main() {
  engine::EngineOptions options;
  options.profile.screen_width = 200;
  options.profile.screen_height = 200;
  engine::Engine e(options);
  e.time().fixed_delta_time = options.virtual_delta;

  auto* cam_go = engine::GameObject::create("Main Camera");
  cam_go->transform().set_position({0, 0, -10});
  auto* cam = cam_go->add_component<engine::Camera>();
  cam->set_orthographic(true);
  cam->set_orthographic_size(10);
  cam->set_enabled(false);  // converts points; draws nothing, so the frame holds no rendering

  // The physics step alone, between two hooks around the world's own.
  Clock::time_point step_start;
  Stats physics;
  e.add_frame_hook(engine::FramePhase::PhysicsStep, [&] { step_start = Clock::now(); });
  std::vector<sprout::SpriteDrag*> drags;
  for (int i = 0; i < kSprites; ++i) {
    auto* go = engine::GameObject::create("piece");
    go->transform().set_position({-9.5f + 0.5f * static_cast<float>(i % 40), -9.5f + 0.75f * static_cast<float>(i / 40), 0});
    go->add_component<engine::BoxCollider2D>()->set_size({0.4f, 0.4f});
    go->add_component<engine::SpriteRenderer>();
    auto* d = go->add_component<sprout::SpriteDrag>();
    d->rayCastCamera = cam;
    d->sendHoverEvent = true;
    drags.push_back(d);
  }
  e.add_frame_hook(engine::FramePhase::PhysicsStep, [&] { physics.ms.push_back(since(step_start)); });
  e.run_frames(2);
  physics.ms.clear();

  // The finger presses the first piece and drags it across the screen for the whole run.
  auto timeline = std::make_shared<engine::InputTimeline>();
  glm::vec3 p = drags.front()->transform().position();
  glm::vec2 from(100 + 10 * p.x, 100 + 10 * p.y);
  timeline->drag(0, kFrames, from, {180, 180});
  engine::InputSystem::current().add_source(timeline);

  Stats frame;
  for (int i = 0; i < kFrames; ++i) {
    auto t = Clock::now();
    e.step();
    frame.ms.push_back(since(t));
  }
  bool dragged = drags.front()->isDragging();

  // Box2D's own step of the same world, the finger still down.
  Stats box2d;
  b2World& world = engine::Physics2DWorld::current().box2d();
  for (int i = 0; i < kFrames; ++i) {
    auto t = Clock::now();
    world.Step(static_cast<float>(options.virtual_delta), 8, 3);
    box2d.ms.push_back(since(t));
  }

  std::printf("%d sprites, one dragged (%s), %d frames, one physics step a frame\n", kSprites,
              dragged ? "dragging" : "NOT dragging", kFrames);
  std::printf("frame (physics + drag + engine): mean %.3f ms, p95 %.3f ms (target <= 2 ms)\n", frame.mean(), frame.p95());
  std::printf("physics step (sync, Box2D, dispatch): mean %.3f ms, p95 %.3f ms\n", physics.mean(), physics.p95());
  std::printf("Box2D step alone: mean %.3f ms, p95 %.3f ms\n", box2d.mean(), box2d.p95());
  return dragged ? 0 : 1;
}
