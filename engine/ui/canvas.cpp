// Canvas: root canvases are sized and placed from the screen (and camera) every frame.
#include "engine/ui/canvas.h"

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/canvas_camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_registry.h"

namespace sprout::engine {

RectTransform* Canvas::rect_transform() const { return RectTransform::of(&transform()); }

// Disabled or inactive canvases are stepped over, so their elements fall to the next enabled
// canvas further up.
Canvas* Canvas::find_for(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent()) {
    if (auto* c = p->game_object().get_component<Canvas>(); c && c->is_active_and_enabled()) return c;
  }
  return nullptr;
}

// Looks from the parent up, because a search from this transform could find this canvas itself.
bool Canvas::is_root_canvas() const {
  Transform* p = transform().parent();
  return !p || !find_for(*p);
}

Canvas* Canvas::root_canvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* p = transform().parent(); p; p = p->parent()) {
    if (auto* c = p->game_object().get_component<Canvas>(); c && c->is_active_and_enabled()) root = c;
  }
  return root;
}

// The recursion climbs to the nearest overriding canvas and stops there, or at the root. With C
// inside B inside A and only B overriding, C and B both sort as B.
const Canvas* Canvas::sorting_canvas() const {
  if (override_sorting_) return this;
  Transform* p = transform().parent();
  Canvas* above = p ? find_for(*p) : nullptr;
  return above ? above->sorting_canvas() : this;
}

// Mode and camera are read from the root, so a nested canvas's own settings play no part. The cast
// gives null when no camera is set or the component is not a CanvasCamera.
const CanvasCamera* Canvas::event_camera() const {
  const Canvas* root = root_canvas();
  if (root->render_mode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
  return dynamic_cast<const CanvasCamera*>(root->world_camera_.get());
}

glm::vec2 Canvas::world_to_screen(glm::vec3 world) const {
  if (const CanvasCamera* cam = event_camera()) return glm::vec2(cam->world_to_screen_point(world));
  return glm::vec2(world);
}

void Canvas::set_render_mode(RenderMode mode) {
  render_mode_ = mode;
  refresh_layout();
}

void Canvas::set_scale_factor(float s) {
  // refresh_layout() divides the screen size by this factor, so zero and negative values are
  // dropped and the old factor stays.
  if (s <= 0.0f) return;
  scale_factor_ = s;
  refresh_layout();
}

void Canvas::refresh_layout() {
  if (render_mode_ == RenderMode::WorldSpace || !is_root_canvas()) return;
  RectTransform* rt = rect_transform();
  if (!rt) return;
  const auto& profile = Engine::current().profile();
  glm::vec2 screen(static_cast<float>(profile.screen_width), static_cast<float>(profile.screen_height));

  glm::vec3 position(screen * 0.5f, 0.0f);
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  float world_scale = scale_factor_;
  const CanvasCamera* cam = render_mode_ == RenderMode::ScreenSpaceCamera
                                ? dynamic_cast<const CanvasCamera*>(world_camera_.get())
                                : nullptr;
  if (cam) {
    position = cam->screen_to_world_point(glm::vec3(screen * 0.5f, plane_distance_));
    // The distance between two points one pixel apart on the canvas plane is the world size of a
    // pixel there. At 0.01 per pixel and a scale factor of 2, a canvas unit is 0.02 long.
    glm::vec3 one_right = cam->screen_to_world_point(glm::vec3(screen * 0.5f + glm::vec2(1.0f, 0.0f), plane_distance_));
    world_scale = glm::length(one_right - position) * scale_factor_;
    rotation = cam->camera_rotation();
  }

  // The position worked out above is the middle of the screen, so the pivot has to be the
  // rectangle's own middle. The setters from here on run only on a difference, so an unchanged
  // frame writes nothing.
  if (rt->pivot() != glm::vec2(0.5f)) rt->set_pivot(glm::vec2(0.5f));
  glm::vec2 size = screen / scale_factor_;
  if (rt->size_delta() != size || rt->anchor_min() != glm::vec2(0.5f) || rt->anchor_max() != glm::vec2(0.5f)) {
    rt->set_anchors(glm::vec2(0.5f), glm::vec2(0.5f));
    rt->set_size_delta(size);
  }
  if (rt->position() != position) rt->set_position(position);
  if (rt->rotation() != rotation) rt->set_rotation(rotation);
  // The wanted scale is a world scale, so the parent's is divided out: 2 under a parent scaled by
  // 4 becomes 0.5 local. An axis where the parent's scale is zero is left undivided.
  glm::vec3 parent_scale = rt->parent() ? rt->parent()->lossy_scale() : glm::vec3(1.0f);
  auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
  glm::vec3 local_scale(divide(world_scale, parent_scale.x), divide(world_scale, parent_scale.y),
                        divide(world_scale, parent_scale.z));
  if (rt->local_scale() != local_scale) rt->set_local_scale(local_scale);
}

void Canvas::on_enable() {
  UIRegistry::current().add_canvas(this);
  refresh_layout();
}

void Canvas::on_disable() { UIRegistry::current().remove_canvas(this); }

}  // namespace sprout::engine
