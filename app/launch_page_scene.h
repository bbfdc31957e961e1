// The first scene of the application, built in code as the application package ships it: the
// launch page with its background, the title in its "en" and "cn" variants, the consent line
// with its two links, the main camera and the event system. Its MainAppLaunchPageManager
// starts the whole launch when the scene starts.
#pragma once

#include <string>

namespace sprout::engine {
class SceneManager;
struct Scene;
}  // namespace sprout::engine

namespace sprout {

constexpr const char* kLaunchPageSceneName = "LaunchPage";
// The consent line as the page's layout ships it (English); MainAppLaunchPageManager swaps in
// the Chinese one on Chinese devices.
extern const char* const kEnglishConsent;

// Adds the launch page to the build list (at index 0 on an empty list); returns its index.
int add_launch_page_scene(engine::SceneManager& scenes);
// Creates the page's objects in `scene` (the active scene being built).
void build_launch_page(engine::Scene& scene);

}  // namespace sprout
