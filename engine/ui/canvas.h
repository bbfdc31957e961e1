// The root of a piece of UI: everything below a canvas is laid out in its space, drawn in its
// order and hit by its ray caster.
//
// A root canvas in overlay mode covers the screen: its rectangle is the screen size divided
// by the scale factor, and its world space is screen pixels (origin bottom-left, y up). In
// camera mode it is placed `plane_distance` in front of its world camera, facing it, scaled so
// that it covers the camera's view (without a camera it behaves as overlay). In world mode it
// is an ordinary rectangle in the world and never moved by the engine.
//
// A nested canvas draws inline with its parent canvas unless it overrides sorting; then it
// sorts among the root canvases with its own sorting layer and order.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sprout::engine {

class CanvasCamera;
class RectTransform;

// Numbered as content stores them.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  const char* type_name() const override { return "Canvas"; }

  RenderMode render_mode() const { return render_mode_; }
  void set_render_mode(RenderMode mode);
  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }
  // Sorting layers are compared by this value (lower draws first).
  int sorting_layer_id() const { return sorting_layer_id_; }
  void set_sorting_layer_id(int id) { sorting_layer_id_ = id; }
  bool override_sorting() const { return override_sorting_; }
  void set_override_sorting(bool on) { override_sorting_ = on; }
  // Canvas units to screen pixels of a root canvas (the canvas scaler sets it).
  float scale_factor() const { return scale_factor_; }
  void set_scale_factor(float s);
  float reference_pixels_per_unit() const { return reference_pixels_per_unit_; }
  void set_reference_pixels_per_unit(float v) { reference_pixels_per_unit_ = v; }
  float plane_distance() const { return plane_distance_; }
  void set_plane_distance(float d) { plane_distance_ = d; }
  // A component implementing CanvasCamera, or null.
  Component* world_camera() const { return world_camera_.get(); }
  void set_world_camera(Component* camera) { world_camera_ = camera; }

  RectTransform* rect_transform() const;
  bool is_root_canvas() const;
  // The outermost enabled canvas above (or this one).
  Canvas* root_canvas() const;
  // The canvas this one sorts as: itself when root or overriding, else its parent's.
  const Canvas* sorting_canvas() const;
  // The camera screen points go through for this canvas's elements: null in overlay mode.
  const CanvasCamera* event_camera() const;

  // Screen pixel of a world point in this canvas's space, and the way back onto the plane of
  // a rectangle (false when the ray misses the plane).
  glm::vec2 world_to_screen(glm::vec3 world) const;

  // Root canvases: size and place the rectangle from the screen (and camera). Run every frame
  // by the UI before input and drawing; cheap when nothing changed.
  void refresh_layout();

  // The nearest enabled canvas at or above `t`, or null.
  static Canvas* find_for(const Transform& t);

  void on_enable() override;
  void on_disable() override;

 private:
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
  int sorting_order_ = 0;
  int sorting_layer_id_ = 0;
  bool override_sorting_ = false;
  float scale_factor_ = 1.0f;
  float reference_pixels_per_unit_ = 100.0f;
  float plane_distance_ = 100.0f;
  Ref<Component> world_camera_;
};

}  // namespace sprout::engine
