/*
 * Builds the camera object entirely in code, so a scene needs no camera of its own in its content.
 */
#include "app/scene_camera.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace sprout {

engine::GameObject* create_main_camera() {
  engine::GameObject* camera = engine::GameObject::create("Main Camera");
  camera->set_tag("MainCamera");
  // Set 10 units back on z, so that content at z = 0 does not lie in the camera's own plane.
  camera->transform().set_local_position({0.0f, 0.0f, -10.0f});
  auto* cam = camera->add_component<engine::Camera>();
  cam->set_orthographic(true);
  cam->set_clear_flags(engine::CameraClearFlags::SolidColor);
  cam->set_background_color(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
  return camera;
}

}  // namespace sprout
