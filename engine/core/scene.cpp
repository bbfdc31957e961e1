/*
 * Keeps the build list and the loaded scenes, and swaps scenes between frames. Both load_scene
 * overloads only queue a request; process_loads later hands each one to load_now, which unloads
 * the old scenes for a Single load, then runs the builder with the new scene active. Objects that
 * survive a Single load sit in a separate scene held outside loaded_, so neither unloading nor the
 * lookups and scene_count reach it.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sprout::engine {

SceneManager::SceneManager(World& world) : world_(world) {
  ddol_ = std::make_unique<Scene>();
  ddol_->name = "DontDestroyOnLoad";
  ddol_->is_loaded = true;
  ddol_->handle = next_handle_++;
  // Objects always have a scene: until a build scene loads, they land in an untitled one.
  auto untitled = std::make_unique<Scene>();
  untitled->name = "Untitled";
  untitled->is_loaded = true;
  untitled->handle = next_handle_++;
  active_ = untitled.get();
  loaded_.push_back(std::move(untitled));
}

SceneManager::~SceneManager() = default;

int SceneManager::add_scene(std::string name, Builder builder) {
  builds_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(builds_.size()) - 1;
}

void SceneManager::load_scene(const std::string& name, LoadSceneMode mode) {
  for (size_t i = 0; i < builds_.size(); ++i) {
    if (builds_[i].name == name) {
      load_scene(static_cast<int>(i), mode);
      return;
    }
  }
  Log::error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings.");
}

void SceneManager::load_scene(int build_index, LoadSceneMode mode) {
  if (build_index < 0 || build_index >= static_cast<int>(builds_.size())) {
    Log::error("Cannot load scene: invalid scene build index " + std::to_string(build_index));
    return;
  }
  pending_.emplace_back(build_index, mode);
}

void SceneManager::process_loads() {
  // The queue is taken over first, so a load requested by a builder or an event handler here waits
  // for the next call instead of growing the list being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto [index, mode] : pending) load_now(index, mode);
}

void SceneManager::unload(Scene* scene) {
  // Roots are gathered before any is destroyed, since destruction may change the world's object
  // list under the loop.
  std::vector<GameObject*> roots;
  for (auto& o : world_.objects()) {
    if (!o->transform().parent() && o->scene() == scene) roots.push_back(o.get());
  }
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs) world_.destroy_immediate(r.get());
  scene->is_loaded = false;
  scene_unloaded.invoke(*scene);
}

void SceneManager::load_now(int build_index, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // old keeps the Scene objects alive to the end of this block, so scene_unloaded handlers still
    // get a valid reference while lookups already find nothing.
    auto old = std::move(loaded_);
    loaded_.clear();
    active_ = nullptr;
    for (auto& s : old) unload(s.get());
    world_.flush_destroyed();
  }
  auto scene = std::make_unique<Scene>();
  scene->build_index = build_index;
  scene->name = builds_[build_index].name;
  scene->handle = next_handle_++;
  scene->is_loaded = true;
  Scene* raw = scene.get();
  loaded_.push_back(std::move(scene));
  // Objects the builder creates belong to the new scene.
  Scene* previous = active_;
  active_ = raw;
  if (builds_[build_index].builder) builds_[build_index].builder(*raw);
  // An additive load borrows the active slot only for the builder: with A active, loading B
  // additively makes B active, builds it, then puts A back before scene_loaded fires.
  if (mode == LoadSceneMode::Additive && previous) active_ = previous;
  scene_loaded.invoke(*raw, mode);
}

bool SceneManager::set_active_scene(Scene* scene) {
  if (!scene || !scene->is_loaded || scene == ddol_.get()) return false;
  active_ = scene;
  return true;
}

Scene* SceneManager::get_scene_by_name(const std::string& name) const {
  for (auto& s : loaded_) {
    if (s->name == name) return s.get();
  }
  return nullptr;
}

Scene* SceneManager::get_scene_by_build_index(int index) const {
  for (auto& s : loaded_) {
    if (s->build_index == index) return s.get();
  }
  return nullptr;
}

int SceneManager::scene_count() const { return static_cast<int>(loaded_.size()); }

void SceneManager::dont_destroy_on_load(GameObject* object) {
  if (!object) return;
  Transform* root = object->transform().root();
  if (root != &object->transform()) {
    Log::warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
  }
  // The root moves even when a child was passed, as unload picks roots by their scene.
  root->game_object().scene_ = ddol_.get();
}

}  // namespace sprout::engine
