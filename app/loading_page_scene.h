// The loading scene: the scene a stage change goes through. It holds the main camera and the
// object with MainAppLoadingPage, which tears the previous stage down when the scene starts and
// shows the loading canvas that starts the next one. Scripts enter it by name:
//
//   LuaManager.SetNextApp("puzzle"); SceneManager.LoadScene("Loading")
#pragma once

namespace sprout::engine {
class SceneManager;
struct Scene;
}  // namespace sprout::engine

namespace sprout {

constexpr const char* kLoadingSceneName = "Loading";

// Adds the loading scene to the build list; returns its index.
int add_loading_scene(engine::SceneManager& scenes);
void build_loading_scene(engine::Scene& scene);

}  // namespace sprout
