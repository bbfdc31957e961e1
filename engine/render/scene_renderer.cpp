// The frame: cameras by depth, renderers sorted per camera, then the overlay (the UI).
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/engine_service.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace sprout::engine {
namespace {

// Turns the registered cameras and renderers into a finished frame. Once frame rendering is
// switched on, the hook installed for the Render phase blanks the screen, draws the enabled
// cameras by ascending depth and runs the overlay last, on top. For each camera the renderers are
// filtered, sorted and drawn through a rasteriser clipped to its viewport. The registries hold raw
// pointers, so components must be removed before they are destroyed. The item list and scratch
// material are reused between cameras, so a renderer's draw must not start another camera render.
const int kServiceKey = 0;
const Color32 kScreenBlack{0, 0, 0, 255};

// A function-local static: one overlay serves the whole process, whichever engine is rendering.
SceneRenderer::Overlay& overlay() {
  static SceneRenderer::Overlay o;
  return o;
}

// The viewport in target pixels, top-left origin, edges rounded to whole pixels.
RectInt scissor_of(const Rect& viewport, int target_height) {
  const int x0 = static_cast<int>(std::lround(viewport.x));
  const int x1 = static_cast<int>(std::lround(viewport.x_max()));
  // Viewport y runs up and target y runs down, so y_max gives the top. With height 100, y 10.4 and
  // y_max 60.6, the rows run from 39 to 90. Rounding edges instead of sizes lets viewports with a
  // common edge meet exactly.
  const int top = target_height - static_cast<int>(std::lround(viewport.y_max()));
  const int bottom = target_height - static_cast<int>(std::lround(viewport.y));
  return {x0, top, x1 - x0, bottom - top};
}

// Maps the clip space of a view that fills the whole target onto the viewport: in normalized
// device coordinates, x' = x * vw / W + (2 vx + vw) / W - 1, and likewise for y (up).
glm::mat4 viewport_matrix(const Rect& viewport, int width, int height) {
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  glm::mat4 m(1.0f);
  m[0][0] = viewport.width / w;
  m[1][1] = viewport.height / h;
  // For a viewport at x 400, 400 wide, in an 800 wide target, the scale is 0.5 and the offset 0.5,
  // so -1..1 lands on 0..1, the right half.
  m[3][0] = (2.0f * viewport.x + viewport.width) / w - 1.0f;
  m[3][1] = (2.0f * viewport.y + viewport.height) / h - 1.0f;
  return m;
}

}  // namespace

SceneRenderer& SceneRenderer::of(Engine& engine) {
  // The service is looked up by the address of kServiceKey; its value plays no part.
  if (auto found = find_engine_service(engine, &kServiceKey)) return *static_cast<SceneRenderer*>(found.get());
  auto service = std::make_shared<SceneRenderer>(engine);
  SceneRenderer* raw = service.get();
  install_engine_service(engine, &kServiceKey, service, FramePhase::Render, [raw] { raw->frame_hook(); });
  return *raw;
}

void SceneRenderer::set_overlay(Overlay overlay_pass) { overlay() = std::move(overlay_pass); }

SceneRenderer& SceneRenderer::current() { return of(Engine::current()); }

SceneRenderer::SceneRenderer(Engine& engine) : engine_(&engine) {}

void SceneRenderer::add_renderer(Renderer* renderer) {
  if (std::find(renderers_.begin(), renderers_.end(), renderer) == renderers_.end()) renderers_.push_back(renderer);
}

void SceneRenderer::remove_renderer(Renderer* renderer) { std::erase(renderers_, renderer); }

void SceneRenderer::add_camera(Camera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void SceneRenderer::remove_camera(Camera* camera) { std::erase(cameras_, camera); }

int SceneRenderer::render_camera(const Camera& camera, Image& screen) {
  Image& target = camera.target_texture() ? camera.target_texture()->target() : screen;
  if (target.empty()) return 0;
  const Rect viewport = camera.pixel_rect();
  const RectInt scissor = scissor_of(viewport, target.height());
  if (scissor.empty()) return 0;
  // Skybox clears to the plain background colour too; other flags keep what earlier cameras drew.
  if (camera.clear_flags() == CameraClearFlags::SolidColor || camera.clear_flags() == CameraClearFlags::Skybox)
    target.fill_rect(scissor, camera.background_color().to_color32());

  const glm::vec3 eye = camera.transform().position();
  const glm::vec3 forward = camera.transform().forward();
  const bool ortho = camera.orthographic();
  items_.clear();
  for (const Renderer* r : renderers_) {
    if (!r->is_active_and_enabled() || !camera.renders_layer(r->game_object().layer())) continue;
    const glm::vec3 offset = r->sort_point() - eye;
    // Orthographic views measure depth along the view direction, so sideways offset does not
    // affect order; otherwise it is the straight-line distance from the eye.
    const float distance = ortho ? glm::dot(offset, forward) : glm::length(offset);
    items_.push_back({r, r->sorting_layer_id(), r->sorting_order(), distance});
  }
  // Stable, so renderers equal in layer, order and distance keep their registration order.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });

  Rasterizer raster(target);
  raster.set_clip_rect(scissor);
  DrawContext ctx;
  ctx.raster = &raster;
  // Applied right to left: world to camera, to clip, then into the viewport.
  ctx.view_projection = viewport_matrix(viewport, target.width(), target.height()) * camera.projection_matrix() *
                        camera.world_to_camera_matrix();
  std::swap(ctx.scratch, scratch_);  // reuses the scratch material's storage from frame to frame
  int drawn = 0;
  for (const Item& item : items_) {
    if (item.renderer->draw(ctx)) ++drawn;
  }
  std::swap(ctx.scratch, scratch_);
  return drawn;
}

SceneRenderStats SceneRenderer::render(Image& screen) {
  SceneRenderStats stats;
  const PlatformProfile& profile = engine_->profile();
  if (screen.width() != profile.screen_width || screen.height() != profile.screen_height) {
    screen.reset(profile.screen_width, profile.screen_height, kScreenBlack);
  } else {
    screen.fill(kScreenBlack);
  }
  // Sorting a copy leaves the registration order in cameras_ intact, which decides between equal
  // depths.
  std::vector<Camera*> cameras = cameras_;
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  for (const Camera* camera : cameras) {
    if (!camera->is_active_and_enabled()) continue;
    ++stats.cameras;
    stats.renderers += render_camera(*camera, screen);
  }
  if (const auto& draw_overlay = overlay()) stats.ui_graphics = draw_overlay(screen);
  return stats;
}

void SceneRenderer::render_frame_now() {
  last_stats_ = render(frame_);
  frame_number_ = engine_->time().frame_count;
}

void SceneRenderer::frame_hook() {
  if (!frame_rendering_) return;
  render_frame_now();
  // Invoked only from the hook, so a direct render_frame_now call draws without notifying
  // listeners.
  frame_drawn.invoke(frame_, frame_number_);
}

void enable_scene_rendering(Engine& engine) { SceneRenderer::of(engine).set_frame_rendering(true); }

}  // namespace sprout::engine
