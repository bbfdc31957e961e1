// The world owns every scene object and runs the component lifecycle. Invariants:
// - a component is in an update list exactly while it is awake, enabled and its object active;
// - lists visited during a pass may grow (new entries wait for the next pass) and shrink
//   (removed entries leave a hole that is compacted after the pass);
// - destroy() only marks; objects and components are freed in flush_destroyed() at the end
//   of the frame, after which every Ref to them reads as null.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sprout::engine {

class World {
 public:
  World();
  ~World();

  GameObject* adopt(std::unique_ptr<GameObject> object);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  void destroy(GameObject* object);
  void destroy(Component* component);
  void destroy_immediate(GameObject* object);
  void destroy_immediate(Component* component);
  // Frees everything marked by destroy().
  void flush_destroyed();
  // Destroys every object, as at shutdown.
  void destroy_all();

  // Lifecycle passes of one frame.
  void run_starts();
  void run_updates();
  void run_late_updates();
  void run_fixed_updates();
  void broadcast_focus(bool focus);
  void broadcast_pause(bool pause);

  // Called by GameObject and Component when activity changes.
  void on_component_attached(Component* c);
  void on_object_activated(GameObject* o);
  void on_object_deactivated(GameObject* o);
  void on_component_enabled_changed(Component* c);

  // Runs fn, logging anything it throws with the component's type and the callback name.
  static void guarded(Component* c, const char* what, const std::function<void()>& fn);

 private:
  struct CallbackList {
    std::vector<Component*> items;
    int holes = 0;
    void add(Component* c, int& slot);
    void remove(int& slot);
    void compact(int which);
  };
  void enable(Component* c);
  void disable(Component* c);
  void free_object(GameObject* o);
  void collect_subtree(GameObject* o, std::vector<GameObject*>& out);
  void run_list(int which, void (Component::*fn)(), const char* what);

  std::vector<std::unique_ptr<GameObject>> objects_;
  CallbackList lists_[3];
  int iterating_ = 0;
  std::vector<Ref<Component>> start_queue_;
  std::vector<Ref<GameObject>> destroy_objects_;
  std::vector<Ref<Component>> destroy_components_;
};

}  // namespace sprout::engine
