// A 1280x720 scene frame on one core: a full-screen background sprite and 200 sprites (soft
// round icons, some turned, in several sorting orders) under an orthographic camera, drawn by
// the scene renderer. Beside it the same quads drawn straight through the rasteriser, which is
// the floor the scene layer (sorting, matrices, materials) adds to. Prints frames per second
// for both and their ratio; the target is >= 60 frames per second for the scene.
//
//   bench_scene [--save FILE]   also writes the scene frame as a PNG
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>

#include "bench/support/bench_result.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/rasterizer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

// At the 100 pixels per world unit bench_raw uses, the frame spans 12.8 by 7.2 units and an icon
// 0.96.
constexpr int kWidth = 1280, kHeight = 720, kSprites = 200, kIcon = 96;

// Every channel stays in byte range: red ends at 1279 * 255 / 1280 = 254, and blue falls from 160
// to 160 - 719 / 6 = 41.
Image make_background() {
  Image img(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      img.row(y)[x] = {static_cast<std::uint8_t>(x * 255 / kWidth), static_cast<std::uint8_t>(y * 255 / kHeight),
                       static_cast<std::uint8_t>(160 - y / 6), 255};
    }
  }
  return img;
}

Image make_icon() {
  Image img(kIcon, kIcon);
  const double c = (kIcon - 1) / 2.0;
  for (int y = 0; y < kIcon; ++y) {
    for (int x = 0; x < kIcon; ++x) {
      // Alpha falls linearly over the last 3 pixels inside a radius of 96 * 0.47 = 45.12: up to
      // 42.12 from the centre a pixel is opaque, at 43.62 it is half covered, and from 45.12
      // outwards it is transparent.
      double a = std::clamp(kIcon * 0.47 - std::hypot(x - c, y - c), 0.0, 3.0) / 3.0;
      img.row(y)[x] = {static_cast<std::uint8_t>(230 - y), static_cast<std::uint8_t>(90 + x), 70,
                       static_cast<std::uint8_t>(a * 255)};
    }
  }
  return img;
}

struct Placement {
  float x, y, angle;  // world units, degrees
  int order;
  Color tint;
};

// The fixed seed repeats the same layout on every run with the same standard library, so runs can
// be compared. One icon in ten, 20 of the 200, is turned by 30 degrees, and orders run from 0 to
// 4.
std::vector<Placement> make_placements() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> px(-6.0f, 6.0f), py(-3.2f, 3.2f), t(0.5f, 1.0f);
  std::vector<Placement> out;
  for (int i = 0; i < kSprites; ++i) {
    out.push_back({px(rng), py(rng), i % 10 == 0 ? 30.0f : 0.0f, static_cast<int>(rng() % 5),
                   Color(t(rng), t(rng), t(rng), 1.0f)});
  }
  return out;
}

// Ten untimed frames keep first-call costs out of the figure. The lowest mean of three 60-frame
// rounds is returned, which drops rounds slowed by other work on the machine: means of 12, 10 and
// 11 ms give 0.010.
double time_frames(const std::function<void()>& frame) {
  for (int i = 0; i < 10; ++i) frame();
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const int frames = 60;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / frames);
  }
  return best;  // seconds per frame
}

double bench_scene(const std::vector<Placement>& placements, const std::string& save) {
  EngineOptions options;
  options.profile.screen_width = kWidth;
  options.profile.screen_height = kHeight;
  Engine engine(options);
  auto* cam_go = GameObject::create("Main Camera");
  cam_go->set_tag("MainCamera");
  cam_go->transform().set_position({0, 0, -10});
  auto* cam = cam_go->add_component<Camera>();
  cam->set_orthographic(true);
  // The orthographic size is half the view height in world units: 720 / 200 = 3.6, so 7.2 units
  // cover 720 pixels. bench_raw has the resulting 100 pixels per unit written in, so change both
  // together.
  cam->set_orthographic_size(kHeight / 200.0f);

  auto background = Texture::from_image(make_background(), "background");
  auto icon = Texture::from_image(make_icon(), "icon");
  icon->set_wrap_mode(WrapMode::Clamp);
  auto bg = GameObject::create("Background")->add_component<SpriteRenderer>();
  bg->set_sprite(Sprite::create(background));
  // Below the lowest icon order, 0, so the icons are drawn over it.
  bg->set_sorting_order(-1);
  auto icon_sprite = Sprite::create(icon);
  for (const Placement& p : placements) {
    auto* go = GameObject::create("Icon");
    go->transform().set_position({p.x, p.y, 0});
    go->transform().set_euler_angles({0, 0, p.angle});
    auto* r = go->add_component<SpriteRenderer>();
    r->set_sprite(icon_sprite);
    r->set_sorting_order(p.order);
    r->set_color(p.tint);
  }
  engine.run_frames(1);  // starts and first layout

  SceneRenderer& renderer = SceneRenderer::of(engine);
  Image frame;
  double spf = time_frames([&] { renderer.render(frame); });
  // Saving comes after the timing, so writing the PNG is not counted. A failure is only reported
  // on stderr and the time is still returned.
  if (!save.empty()) {
    std::string error;
    if (!save_screenshot(engine, save, &error)) std::fprintf(stderr, "cannot save %s: %s\n", save.c_str(), error.c_str());
  }
  return spf;
}

// The same picture as pixel-space quads, sorted once up front: no scene objects at all.
double bench_raw(const std::vector<Placement>& placements) {
  auto background = Texture::from_image(make_background(), "background");
  auto icon = Texture::from_image(make_icon(), "icon");
  icon->set_wrap_mode(WrapMode::Clamp);
  Material bg_mat("Sprites/Default"), icon_mat("Sprites/Default");
  bg_mat.set_main_texture(background);
  icon_mat.set_main_texture(icon);
  std::vector<Placement> sorted = placements;
  // Stable, so icons of equal order keep their placement order where they overlap. It runs outside
  // the frame lambda, so the raw time does not include sorting.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Placement& a, const Placement& b) { return a.order < b.order; });
  Image target(kWidth, kHeight);
  Rasterizer r(target);
  const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  auto frame = [&] {
    target.fill({0, 0, 0, 255});
    r.draw_quad({0, 0, kWidth, kHeight}, bg_mat);
    for (const Placement& p : sorted) {
      // Pixel centre of the icon, measured from the middle of the frame with y flipped: a
      // placement at (1.5, 2) lands at (640 + 150, 360 - 200) = (790, 160).
      const float cx = kWidth / 2.0f + p.x * 100.0f, cy = kHeight / 2.0f - p.y * 100.0f, h = kIcon / 2.0f;
      if (p.angle == 0.0f) {
        r.draw_quad({cx - h, cy - h, 2 * h, 2 * h}, icon_mat, p.tint);
        continue;
      }
      const float c = std::cos(glm::radians(p.angle)), s = std::sin(glm::radians(p.angle));
      const glm::vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
      const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      Vertex v[4];
      // Each corner is rotated in y-up space and then flipped. Corner 0 at (-48, -48) turned by 30
      // degrees becomes about (-17.6, -65.6), so it lands 65.6 pixels below the centre.
      for (int i = 0; i < 4; ++i) {
        // y up in the world, down in pixels
        v[i].position = {cx + corners[i].x * c - corners[i].y * s, cy - (corners[i].x * s + corners[i].y * c), 0, 1};
        v[i].uv = uvs[i];
        v[i].color = p.tint;
      }
      r.draw(v, idx, icon_mat, VertexSpace::Pixels);
    }
  };
  return time_frames(frame);
}

}  // namespace
}  // namespace sprout::engine

int main(int argc, char** argv) {
  using namespace sprout::engine;
  std::string save;
  // Stopping one short of the end keeps argv[i + 1] valid; a trailing --save without a name is
  // ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--save") == 0) save = argv[i + 1];
  }
  Log::set_min_kind(LogKind::Warning);
  const auto placements = make_placements();
  // A B A B: each side's best block of frames counts.
  double scene = 1e9, raw = 1e9;
  // Only the first block gets the save path, so the PNG is written once.
  for (int block = 0; block < 2; ++block) {
    scene = std::min(scene, bench_scene(placements, block == 0 ? save : std::string()));
    raw = std::min(raw, bench_raw(placements));
  }
  std::printf("scene/1280x720 background + %d sprites  scene renderer %8.1f fps (%6.3f ms/frame)\n", kSprites,
              1.0 / scene, scene * 1e3);
  std::printf("scene/1280x720 background + %d sprites  raw rasteriser %8.1f fps (%6.3f ms/frame)\n", kSprites,
              1.0 / raw, raw * 1e3);
  std::printf("scene/1280x720 scene/raw time %.2fx  target >= 60 fps: %s\n", scene / raw,
              1.0 / scene >= 60.0 ? "met" : "MISSED");
  // This ratio is the inverse of the one printed above: with 12 ms for the scene and 10 ms raw,
  // that line shows 1.20x and this one gets 0.83.
  sprout::bench::print_result({"scene frame, 200 sprites, vs the raw rasteriser", sprout::bench::figure(1.0 / scene, "fps"),
                               sprout::bench::figure(1.0 / raw, "fps"), raw / scene, "1", "1"});
  return 0;
}
