// Scenes by build index and name, loaded singly (replacing every loaded scene but the
// objects that survive scene changes) or additively. Loads take effect at the start of
// the next frame, as the engine the content was made for does it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace sprout::engine {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int build_index = -1;
  std::string name;
  int handle = 0;
  bool is_loaded = false;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  explicit SceneManager(World& world);
  ~SceneManager();

  // Adds a scene to the build list; its build index is its position in the list.
  int add_scene(std::string name, Builder builder);
  void load_scene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  void load_scene(int build_index, LoadSceneMode mode = LoadSceneMode::Single);
  // Performs loads queued since the last call (the frame loop calls this each frame).
  void process_loads();

  Scene* active_scene() const { return active_; }
  bool set_active_scene(Scene* scene);
  Scene* get_scene_by_name(const std::string& name) const;
  Scene* get_scene_by_build_index(int index) const;
  int scene_count() const;  // loaded scenes
  int scene_count_in_build_settings() const { return static_cast<int>(builds_.size()); }
  Scene* dont_destroy_on_load_scene() const { return ddol_.get(); }
  void dont_destroy_on_load(GameObject* object);

  // Fired after a scene's objects are created and awake, before their first start.
  Event<Scene&, LoadSceneMode> scene_loaded;
  Event<Scene&> scene_unloaded;

 private:
  struct BuildEntry {
    std::string name;
    Builder builder;
  };
  void load_now(int build_index, LoadSceneMode mode);
  void unload(Scene* scene);

  World& world_;
  std::vector<BuildEntry> builds_;
  std::vector<std::unique_ptr<Scene>> loaded_;
  std::unique_ptr<Scene> ddol_;
  Scene* active_ = nullptr;
  std::vector<std::pair<int, LoadSceneMode>> pending_;
  int next_handle_ = 1;
};

}  // namespace sprout::engine
