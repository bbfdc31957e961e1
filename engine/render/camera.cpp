// Camera projections and the mappings between screen, viewport and world points. The matrices
// follow the GL convention (camera space looks down -z, clip depth -w..w), which is what the
// rasteriser clips against; the point mappings are worked out directly from the view's extent
// so they stay exact for points far from the view.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_texture.h"
#include "engine/render/scene_renderer.h"

namespace sprout::engine {

// Turns a camera's settings and transform into matrices, point mappings and rays, and keeps
// enabled cameras listed with the current scene renderer, where this search for the main one
// looks. The target's size and the viewport rectangle give the pixel rectangle, whose aspect
// shapes both the projection and the mappings. Screen points pass through viewport points on their
// way to and from the world. Nothing is cached, so a changed setting shows in the next call, and a
// custom projection replaces the size, angle and planes in the matrix and the viewport mappings.
Camera* Camera::main() {
  for (Camera* c : SceneRenderer::current().cameras()) {
    if (c->game_object().tag() == "MainCamera") return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::all_cameras() { return SceneRenderer::current().cameras(); }

bool Camera::renders_layer(int layer) const {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such layers are
  // rejected first.
  if (layer < 0 || layer > 31) return false;
  // Unsigned, so that layer 31 reads the top bit plainly. A mask of 5 (binary 101) draws layers 0
  // and 2, and the default -1 draws all 32.
  return (static_cast<unsigned>(culling_mask_) >> layer) & 1u;
}

int Camera::target_width() const {
  return target_ ? target_->width() : Engine::current().profile().screen_width;
}

int Camera::target_height() const {
  return target_ ? target_->height() : Engine::current().profile().screen_height;
}

Rect Camera::pixel_rect() const {
  const float w = static_cast<float>(std::max(target_width(), 0));
  const float h = static_cast<float>(std::max(target_height(), 0));
  // Clamps the edges, not the width: x = -0.25 with width 0.5 gives edges 0 and 0.25, so on a
  // target 800 pixels wide the viewport is 200 pixels, not 400.
  const float x0 = std::clamp(rect_.x, 0.0f, 1.0f), x1 = std::clamp(rect_.x_max(), 0.0f, 1.0f);
  const float y0 = std::clamp(rect_.y, 0.0f, 1.0f), y1 = std::clamp(rect_.y_max(), 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::aspect() const {
  Rect r = pixel_rect();
  // An empty viewport counts as square, which avoids a division by zero.
  return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::world_to_camera_matrix() const {
  const Transform& t = transform();
  // For a unit quaternion the conjugate is the inverse. The translation stands on the right and so
  // applies first; the transform's scale takes no part.
  glm::mat4 view = glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
  // Forward (+z of the transform) becomes -z of camera space.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 Camera::projection_matrix() const {
  return custom_projection_ ? *custom_projection_ : default_projection_matrix();
}

glm::mat4 Camera::default_projection_matrix() const {
  const float a = aspect();
  if (orthographic_) {
    const float s = orthographic_size_;
    // The size is half the height: size 5 with aspect 2 shows x from -10 to 10 and y from -5 to 5.
    return glm::ortho(-s * a, s * a, -s, s, near_, far_);
  }
  return glm::perspective(glm::radians(field_of_view_), a, near_, far_);
}

glm::vec3 Camera::view_offset(glm::vec2 ndc, float z) const {
  if (custom_projection_) {
    // The line through the near and far points under ndc, met at distance z.
    const glm::mat4 inv = glm::inverse(*custom_projection_);
    glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 f = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // Undoes the perspective divide, since the inverse matrix gives homogeneous points.
    n /= n.w;
    f /= f.w;
    const float dz = f.z - n.z;
    // Camera space has forward as -z, hence the sign. With the near point at -1, the far point at
    // -11 and z = 6, t is (-6 + 1) / -10 = 0.5. It is not clamped, so distances outside the planes
    // extrapolate along the line.
    const float t = dz != 0.0f ? (-z - n.z) / dz : 0.0f;
    const glm::vec4 p = n + t * (f - n);
    return {p.x, p.y, z};
  }
  const float a = aspect();
  if (orthographic_) return {ndc.x * orthographic_size_ * a, ndc.y * orthographic_size_, z};
  // Half the view's height at distance z: at 90 degrees and z = 10 it is 10, so ndc.y = 0.5 lies 5
  // units up.
  const float t = std::tan(glm::radians(field_of_view_) * 0.5f) * z;
  return {ndc.x * t * a, ndc.y * t, z};
}

glm::vec3 Camera::viewport_to_world_point(glm::vec3 vp) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * view_offset(glm::vec2(vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f), vp.z);
}

glm::vec3 Camera::world_to_viewport_point(glm::vec3 world) const {
  const Transform& t = transform();
  // The offset in the camera's own axes, with z as the distance in front of it.
  const glm::vec3 local = glm::conjugate(t.rotation()) * (world - t.position());
  constexpr float kTiny = 1e-20f;
  if (custom_projection_) {
    // The projection expects forward as -z, so z is negated here, while the result returns it
    // unnegated.
    const glm::vec4 clip = *custom_projection_ * glm::vec4(local.x, local.y, -local.z, 1.0f);
    float w = clip.w;
    if (std::fabs(w) < kTiny) w = w < 0.0f ? -kTiny : kTiny;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, local.z};
  }
  const float a = aspect();
  // Behind a perspective camera z is negative and so is this half-height, which mirrors x and y;
  // callers can tell such points by the negative z returned.
  float hy = orthographic_ ? orthographic_size_ : std::tan(glm::radians(field_of_view_) * 0.5f) * local.z;
  // A point in the camera's plane has no place on a perspective view; keep the result finite.
  if (std::fabs(hy) < kTiny) hy = hy < 0.0f ? -kTiny : kTiny;
  const float hx = hy * a;
  // With size 5 and aspect 2, hx is 10, so a point 5 units to the right lands at (0.5 + 1) * 0.5 =
  // 0.75.
  return {(local.x / hx + 1.0f) * 0.5f, (local.y / hy + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::screen_to_world_point(glm::vec3 screen) const {
  const Rect r = pixel_rect();
  // A width or height of 1 stands in for an empty viewport to keep the division defined.
  const float w = r.width > 0.0f ? r.width : 1.0f, h = r.height > 0.0f ? r.height : 1.0f;
  return viewport_to_world_point(glm::vec3((screen.x - r.x) / w, (screen.y - r.y) / h, screen.z));
}

glm::vec3 Camera::world_to_screen_point(glm::vec3 world) const {
  const Rect r = pixel_rect();
  const glm::vec3 vp = world_to_viewport_point(world);
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

glm::quat Camera::camera_rotation() const { return transform().rotation(); }

Ray Camera::screen_point_to_ray(glm::vec2 screen) const {
  Ray ray;
  ray.origin = screen_to_world_point(glm::vec3(screen, near_));
  if (orthographic_) {
    ray.direction = transform().forward();
  } else {
    const glm::vec3 d = ray.origin - transform().position();
    const float len = glm::length(d);
    // The origin coincides with the camera when the near distance is 0, leaving no direction to
    // normalise, so forward is used.
    ray.direction = len > 0.0f ? d / len : transform().forward();
  }
  return ray;
}

// Must stay paired with on_disable(), since the renderer's list holds this raw pointer.
void Camera::on_enable() { SceneRenderer::current().add_camera(this); }

void Camera::on_disable() { SceneRenderer::current().remove_camera(this); }

}  // namespace sprout::engine
