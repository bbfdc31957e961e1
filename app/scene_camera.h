// The main camera of the app shell's own scenes: orthographic, clearing to black, tagged
// "MainCamera" so that scripts and the renderer find it.
#pragma once

namespace sprout::engine {
class GameObject;
}

namespace sprout {

engine::GameObject* create_main_camera();

}  // namespace sprout
