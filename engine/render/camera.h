// Cameras: a view of the world rendered into the screen or a render texture. The camera looks
// along its transform's forward (+z) with up along its transform's up; an orthographic camera
// shows `orthographic_size` world units from the view's centre to its top edge, a perspective
// one a vertical field of view in degrees. Screen points are pixels of what the camera renders
// into (the screen, or its target texture) with the origin at the bottom-left corner and y up;
// their z is the distance in front of the camera.
//
// Every enabled camera renders each frame the scene renderer draws, in order of depth (lower
// first): it clears its viewport as its clear flags say, then draws the renderers on layers in
// its culling mask.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/component.h"
#include "engine/render/canvas_camera.h"
#include "engine/core/color.h"
#include "engine/render/ray.h"
#include "engine/render/rect.h"

namespace sprout::engine {

class RenderTexture;

// Numbered as content stores them. A skybox clears to the background colour (there is no sky).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component, public CanvasCamera {
 public:
  const char* type_name() const override { return "Camera"; }

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // The enabled cameras in the order they were enabled.
  static std::vector<Camera*> all_cameras();

  bool orthographic() const { return orthographic_; }
  void set_orthographic(bool on) { orthographic_ = on; }
  float orthographic_size() const { return orthographic_size_; }
  void set_orthographic_size(float size) { orthographic_size_ = size; }
  float field_of_view() const { return field_of_view_; }  // vertical, degrees
  void set_field_of_view(float degrees) { field_of_view_ = degrees; }
  float near_clip_plane() const { return near_; }
  void set_near_clip_plane(float d) { near_ = d; }
  float far_clip_plane() const { return far_; }
  void set_far_clip_plane(float d) { far_ = d; }

  CameraClearFlags clear_flags() const { return clear_flags_; }
  void set_clear_flags(CameraClearFlags flags) { clear_flags_ = flags; }
  Color background_color() const { return background_; }
  void set_background_color(Color c) { background_ = c; }
  // Bit n set: objects on layer n are drawn.
  int culling_mask() const { return culling_mask_; }
  void set_culling_mask(int mask) { culling_mask_ = mask; }
  bool renders_layer(int layer) const;
  // Cameras render from lower to higher depth.
  float depth() const { return depth_; }
  void set_depth(float d) { depth_ = d; }
  // The part of the target drawn into, as fractions of its size from the bottom-left corner.
  Rect rect() const { return rect_; }
  void set_rect(Rect r) { rect_ = r; }
  // Null renders to the screen.
  const std::shared_ptr<RenderTexture>& target_texture() const { return target_; }
  void set_target_texture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

  // The size of what the camera renders into: its target texture, or the engine's screen.
  int target_width() const;
  int target_height() const;
  // The viewport in pixels of the target (origin bottom-left), `rect` clamped to the target.
  Rect pixel_rect() const;
  // The viewport's width over its height.
  float aspect() const;

  // World to camera space (right-handed, looking down -z), and camera space to clip space:
  // the projection set with set_projection_matrix, else the camera's own.
  glm::mat4 world_to_camera_matrix() const;
  glm::mat4 projection_matrix() const;
  // The projection made from the camera's settings (size or field of view, aspect, planes).
  glm::mat4 default_projection_matrix() const;
  // Renders and maps points through `m` until reset; the settings no longer shape the view.
  void set_projection_matrix(const glm::mat4& m) { custom_projection_ = m; }
  // Back to the camera's own projection, which follows its settings again.
  void reset_projection_matrix() { custom_projection_.reset(); }
  bool has_custom_projection() const { return custom_projection_.has_value(); }

  // CanvasCamera. A screen point's z, and the z given back, is the distance in front of the
  // camera along its forward axis.
  glm::vec3 screen_to_world_point(glm::vec3 screen) const override;
  glm::vec3 world_to_screen_point(glm::vec3 world) const override;
  glm::quat camera_rotation() const override;
  // Viewport points: (0, 0) at the viewport's bottom-left, (1, 1) at its top-right.
  glm::vec3 viewport_to_world_point(glm::vec3 viewport) const;
  glm::vec3 world_to_viewport_point(glm::vec3 world) const;
  // The ray from the near plane through a screen point: along the forward axis for an
  // orthographic camera, away from the camera's position for a perspective one.
  Ray screen_point_to_ray(glm::vec2 screen) const;

  void on_enable() override;
  void on_disable() override;

 private:
  // Camera-space offset (x right, y up, z forward) of the viewport point at distance z.
  glm::vec3 view_offset(glm::vec2 ndc, float z) const;

  bool orthographic_ = false;
  float orthographic_size_ = 5.0f;
  float field_of_view_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  CameraClearFlags clear_flags_ = CameraClearFlags::SolidColor;
  Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  int culling_mask_ = -1;
  float depth_ = 0.0f;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<RenderTexture> target_;
  std::optional<glm::mat4> custom_projection_;
};

}  // namespace sprout::engine
