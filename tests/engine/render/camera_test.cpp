// Camera mappings: screen and world points, rays, viewport and target sizes, and which camera
// is the main one.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/render_texture.h"
#include "tests/engine/render/scene_test_support.h"

namespace sprout::test {
namespace {

class CameraTest : public SceneTest {};

void expect_near(glm::vec3 a, glm::vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Known points of an orthographic view: the world origin is the screen centre, one unit is
// 100 pixels, and z comes back as the distance in front of the camera: catches a flipped axis
// or the z of the point returned instead of its distance.
TEST_F(CameraTest, OrthographicKnownPoints) {
  auto* cam = make_camera();
  expect_near(cam->world_to_screen_point({0, 0, 0}), {100, 50, 10}, 1e-4f);
  expect_near(cam->world_to_screen_point({0.5f, -0.25f, 2}), {150, 25, 12}, 1e-4f);
  expect_near(cam->screen_to_world_point({0, 100, 10}), {-1, 0.5f, 0}, 1e-4f);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

// screen -> world -> screen gives the point back for orthographic and perspective cameras,
// turned, on a viewport and on a target texture: catches mappings that are not each other's
// inverse, or that use the screen's size for a texture-bound camera.
TEST_F(CameraTest, ScreenWorldRoundTrip) {
  struct Case {
    const char* what;
    bool ortho;
    glm::vec3 euler;
    engine::Rect viewport;
    bool to_texture;
  };
  const Case cases[] = {
      {"ortho", true, {0, 0, 0}, {0, 0, 1, 1}, false},
      {"ortho turned, viewport", true, {10, 30, -20}, {0.25f, 0.1f, 0.5f, 0.6f}, false},
      {"perspective", false, {0, 0, 0}, {0, 0, 1, 1}, false},
      {"perspective turned, viewport", false, {-15, 40, 5}, {0.5f, 0.5f, 0.5f, 0.5f}, false},
      {"perspective on a texture", false, {5, -5, 0}, {0, 0, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* cam = make_camera();
    cam->set_orthographic(c.ortho);
    cam->transform().set_euler_angles(c.euler);
    cam->transform().set_position({1, -2, -7});
    cam->set_rect(c.viewport);
    if (c.to_texture) cam->set_target_texture(engine::RenderTexture::create(64, 128));
    for (glm::vec3 s : {glm::vec3(10, 20, 3), glm::vec3(190, 90, 50), glm::vec3(100, 50, 0.5f)}) {
      glm::vec3 w = cam->screen_to_world_point(s);
      expect_near(cam->world_to_screen_point(w), s, 2e-3f * std::max(1.0f, s.z));
      // z is the distance along the forward axis.
      EXPECT_NEAR(glm::dot(w - cam->transform().position(), cam->transform().forward()), s.z, 1e-3f * s.z + 1e-4f);
    }
    cam->game_object().set_active(false);
  }
}

// The viewport in pixels follows the target: catches pixel rects taken from the screen for a
// texture-bound camera, or viewports not clamped to the target.
TEST_F(CameraTest, PixelRectFollowsTarget) {
  auto* cam = make_camera();
  cam->set_rect({0.5f, -0.5f, 1.0f, 1.0f});  // clamped to the right half, lower half
  engine::Rect r = cam->pixel_rect();
  EXPECT_EQ(r, (engine::Rect{100, 0, 100, 50}));
  cam->set_rect({0, 0, 1, 1});
  cam->set_target_texture(engine::RenderTexture::create(64, 32));
  EXPECT_EQ(cam->pixel_rect(), (engine::Rect{0, 0, 64, 32}));
  EXPECT_EQ(cam->target_width(), 64);
}

// Rays start on the near plane; orthographic ones run along the view, perspective ones through
// every point under the same screen pixel: catches rays from the camera's position for
// orthographic views or directions that miss the pixel.
TEST_F(CameraTest, ScreenPointToRay) {
  auto* cam = make_camera();
  cam->transform().set_euler_angles({0, 20, 0});
  engine::Ray ortho = cam->screen_point_to_ray({30, 70});
  expect_near(ortho.direction, cam->transform().forward(), 1e-5f);
  expect_near(ortho.origin, cam->screen_to_world_point({30, 70, cam->near_clip_plane()}), 1e-5f);

  cam->set_orthographic(false);
  engine::Ray persp = cam->screen_point_to_ray({30, 70});
  EXPECT_NEAR(glm::length(persp.direction), 1.0f, 1e-5f);
  glm::vec3 far_point = cam->screen_to_world_point({30, 70, 25});
  glm::vec3 along = persp.origin + persp.direction * glm::length(far_point - persp.origin);
  expect_near(along, far_point, 1e-3f);
}

// The banner squeeze: vertical scale s and offset 1 - s keep the top edge and lift the bottom
// edge; catches a custom projection ignored by the point mappings, mappings that disagree
// with it, or a reset that keeps it (or forgets later changes of the settings).
TEST_F(CameraTest, CustomProjectionShapesTheMappingsUntilReset) {
  auto* cam = make_camera();
  EXPECT_FALSE(cam->has_custom_projection());
  glm::mat4 squeezed = cam->default_projection_matrix();
  squeezed[1][1] *= 0.75f;  // row 1, column 1
  squeezed[3][1] += 0.25f;  // row 1, column 3
  cam->set_projection_matrix(squeezed);
  EXPECT_EQ(cam->projection_matrix(), squeezed);
  expect_near(cam->world_to_screen_point({0, 0.5f, 0}), {100, 100, 10}, 1e-3f);
  expect_near(cam->world_to_screen_point({0, -0.5f, 0}), {100, 25, 10}, 1e-3f);
  expect_near(cam->screen_to_world_point({100, 25, 10}), {0, -0.5f, 0}, 1e-3f);

  cam->set_orthographic(false);
  cam->set_projection_matrix(cam->default_projection_matrix());
  glm::vec3 plain_world = {0.3f, -0.2f, 4};
  glm::vec3 through_matrix = cam->world_to_screen_point(plain_world);
  cam->reset_projection_matrix();
  expect_near(cam->world_to_screen_point(plain_world), through_matrix, 1e-2f);
  for (glm::vec3 sp : {glm::vec3(10, 20, 3), glm::vec3(190, 90, 50)}) {
    cam->set_projection_matrix(cam->default_projection_matrix());
    glm::vec3 w = cam->screen_to_world_point(sp);
    cam->reset_projection_matrix();
    expect_near(cam->screen_to_world_point(sp), w, 2e-3f * sp.z);
  }

  cam->set_orthographic(true);
  cam->set_projection_matrix(squeezed);
  cam->reset_projection_matrix();
  cam->set_orthographic_size(1.0f);
  EXPECT_FALSE(cam->has_custom_projection());
  expect_near(cam->world_to_screen_point({0, 1.0f, 0}), {100, 100, 10}, 1e-3f);
}

// The main camera is the first enabled one tagged "MainCamera": catches an untagged or disabled
// camera taken, or the main camera not handed over when it goes.
TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* untagged = make_camera("Other");
  untagged->game_object().set_tag("Untagged");
  auto* first = make_camera("First");
  auto* second = make_camera("Second");
  EXPECT_EQ(engine::Camera::main(), first);
  first->set_enabled(false);
  EXPECT_EQ(engine::Camera::main(), second);
  second->game_object().set_active(false);
  EXPECT_EQ(engine::Camera::main(), nullptr);
  first->set_enabled(true);
  EXPECT_EQ(engine::Camera::main(), first);
  EXPECT_EQ(engine::Camera::all_cameras().size(), 2u);
}

}  // namespace
}  // namespace sprout::test
