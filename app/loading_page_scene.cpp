// The loading scene's objects; its picture comes from the loading canvas.
#include "app/loading_page_scene.h"

#include "app/main_app_loading_page.h"
#include "app/scene_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace sprout {

int add_loading_scene(engine::SceneManager& scenes) { return scenes.add_scene(kLoadingSceneName, build_loading_scene); }

void build_loading_scene(engine::Scene&) {
  create_main_camera();

  engine::GameObject::create("LoadingPage")->add_component<MainAppLoadingPage>();
}

}  // namespace sprout
