/*
 * Scene objects live in one table, and their components are woken, started, updated and torn down
 * from here. Activity changes go through enable() and disable(), which keep the callback lists and
 * the start queue in step with the component's flags. The passes walk those lists by index, since
 * the callbacks they run may attach, disable or destroy things. destroy() only queues;
 * flush_destroyed() hands the queues to destroy_immediate(), which runs the last callbacks before
 * memory is released.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sprout::engine {

World::World() = default;
// The body runs before the members are destroyed, so on_disable and on_destroy callbacks still
// find working lists and queues.
World::~World() { destroy_all(); }

// c is read again after fn throws, to build a message such as "Type.Start: text", so it must still
// exist then. The exception ends here and the caller's loop goes on.
void World::guarded(Component* c, const char* what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::exception(std::string(c->type_name()) + "." + what + ": " + e.what(), "");
  } catch (...) {
    Log::exception(std::string(c->type_name()) + "." + what + ": unknown exception", "");
  }
}

// Takes ownership; the returned pointer is borrowed. world_index_ must match the position in
// objects_, because free_object() finds the entry through it.
GameObject* World::adopt(std::unique_ptr<GameObject> object) {
  object->world_index_ = static_cast<int>(objects_.size());
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

// ---- callback lists ----

void World::CallbackList::add(Component* c, int& slot) {
  slot = static_cast<int>(items.size());
  items.push_back(c);
}

void World::CallbackList::remove(int& slot) {
  if (slot < 0) return;
  // Erasing here would shift later entries, breaking their stored slots and the index of a running
  // pass. A null also makes that pass skip a component disabled earlier in it.
  items[slot] = nullptr;
  ++holes;
  slot = -1;
}

void World::CallbackList::compact(int which) {
  if (holes == 0) return;
  size_t out = 0;
  // Order is kept and each survivor gets its new slot: [A, null, B] becomes [A, B], and B's slot
  // goes from 2 to 1.
  for (size_t i = 0; i < items.size(); ++i) {
    if (Component* c = items[i]) {
      c->slots_[which] = static_cast<int>(out);
      items[out++] = c;
    }
  }
  items.resize(out);
  holes = 0;
}

void World::run_list(int which, void (Component::*fn)(), const char* what) {
  auto& list = lists_[which];
  ++iterating_;
  size_t n = list.items.size();  // entries added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (!c) continue;
    try {
      (c->*fn)();
    } catch (const std::exception& e) {
      Log::exception(std::string(c->type_name()) + "." + what + ": " + e.what(), "");
    } catch (...) {
      Log::exception(std::string(c->type_name()) + "." + what + ": unknown exception", "");
    }
  }
  --iterating_;
  // Compacting moves entries, so when a callback starts a pass of its own it waits for the
  // outermost pass to end.
  if (iterating_ == 0) list.compact(which);
}

void World::run_updates() { run_list(0, &Component::update, "Update"); }
void World::run_late_updates() { run_list(1, &Component::late_update, "LateUpdate"); }
void World::run_fixed_updates() { run_list(2, &Component::fixed_update, "FixedUpdate"); }

void World::run_starts() {
  // Starts queued by starts run in the same pass: a component always starts before its first update.
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i].get();
    // A component enabled, disabled and enabled again before its start is queued twice; started_
    // turns the second entry into a no-op.
    if (!c || c->started_ || !c->is_active_and_enabled()) continue;
    // Set before the call, so a start() that throws is not tried again.
    c->started_ = true;
    guarded(c, "Start", [c] { c->start(); });
  }
  // Components that were disabled before their start stay queued.
  std::erase_if(start_queue_, [](const Ref<Component>& r) {
    Component* c = r.get();
    return !c || c->started_ || c->is_active_and_enabled();
  });
}

void World::broadcast_focus(bool focus) {
  auto copy = objects_.size();
  // The count taken up front leaves out objects appended by callbacks; the live size is checked
  // too because a callback may free objects.
  for (size_t i = 0; i < copy && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (!o->active_in_hierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->is_active_and_enabled()) guarded(c, "OnApplicationFocus", [&] { c->on_application_focus(focus); });
    }
  }
}

void World::broadcast_pause(bool pause) {
  auto copy = objects_.size();
  for (size_t i = 0; i < copy && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (!o->active_in_hierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->is_active_and_enabled()) guarded(c, "OnApplicationPause", [&] { c->on_application_pause(pause); });
    }
  }
}

// ---- activity ----

void World::enable(Component* c) {
  // Repeated calls do nothing, which keeps on_enable and on_disable strictly alternating.
  if (c->enabled_called_) return;
  c->enabled_called_ = true;
  for (int which = 0; which < 3; ++which) {
    // Bit n selects list n: a callbacks_ value of 5 (binary 101) joins the update and fixed update
    // lists but not late update.
    if (c->callbacks_ & (1u << which)) lists_[which].add(c, c->slots_[which]);
  }
  if (!c->started_) start_queue_.emplace_back(c);
  // Called last, so an on_enable that disables its own component finds the slots filled and can
  // give them up.
  guarded(c, "OnEnable", [c] { c->on_enable(); });
}

void World::disable(Component* c) {
  if (!c->enabled_called_) return;
  c->enabled_called_ = false;
  for (int which = 0; which < 3; ++which) lists_[which].remove(c->slots_[which]);
  guarded(c, "OnDisable", [c] { c->on_disable(); });
}

void World::on_component_attached(Component* c) {
  GameObject* o = c->game_object_;
  if (!o->active_in_hierarchy()) return;  // wakes when the object becomes active
  // awake() may destroy the component; the Ref then reads null and the condition below stops
  // before touching c or o.
  Ref<Component> keep(c);
  c->awoken_ = true;
  guarded(c, "Awake", [c] { c->awake(); });
  if (keep && c->enabled_ && !c->destroy_pending_ && o->active_in_hierarchy()) enable(c);
}

void World::on_object_activated(GameObject* o) {
  Ref<GameObject> keep(o);
  for (size_t i = 0; keep && i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroy_pending_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      guarded(c, "Awake", [c] { c->awake(); });
    }
    if (keep && o->active_in_hierarchy() && c->enabled_ && !c->destroy_pending_) enable(c);
  }
}

void World::on_object_deactivated(GameObject* o) {
  Ref<GameObject> keep(o);
  for (size_t i = 0; keep && i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    c->stop_all_tasks();
    disable(c);
  }
}

// Before awake nothing happens here, since on_object_activated() reads enabled_ when the object
// wakes. Unlike deactivation, this path does not stop the component's tasks.
void World::on_component_enabled_changed(Component* c) {
  GameObject* o = c->game_object_;
  if (!o->active_in_hierarchy() || !c->awoken_) return;
  if (c->enabled_ && !c->destroy_pending_) {
    enable(c);
  } else {
    disable(c);
  }
}

// ---- destruction ----

void World::destroy(GameObject* o) {
  if (!o || o->destroy_pending_ || o->destroy_requested_) return;
  o->destroy_requested_ = true;
  destroy_objects_.emplace_back(o);
}

// A queued component carries no mark, so it can be queued twice; once the first entry has freed
// it, the second Ref reads null and is ignored.
void World::destroy(Component* c) {
  if (!c || c->destroy_pending_) return;
  if (c == &c->game_object().transform()) {
    Log::warning("Can't destroy Transform component of '" + c->game_object().name() + "'.");
    return;
  }
  destroy_components_.emplace_back(c);
}

// Parents come before their children, so walking the result backwards frees children first.
void World::collect_subtree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (Transform* child : o->transform().children()) collect_subtree(&child->game_object(), out);
}

void World::destroy_immediate(GameObject* o) {
  if (!o || o->destroy_pending_) return;
  std::vector<GameObject*> subtree;
  collect_subtree(o, subtree);
  // A callback below may itself destroy part of the subtree; those Refs then read null and are
  // skipped.
  std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
  // Disable everything first, then destroy, so no on_destroy sees a half-enabled subtree.
  for (auto& r : refs) {
    GameObject* g = r.get();
    if (!g) continue;
    // Set before the callbacks, so a nested destroy of this same object returns at once.
    g->destroy_pending_ = true;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->stop_all_tasks();
      disable(c);
    }
    g->active_in_hierarchy_ = false;
  }
  for (auto& r : refs) {
    GameObject* g = r.get();
    if (!g) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->destroy_pending_ = true;
      if (c->awoken_) guarded(c, "OnDestroy", [c] { c->on_destroy(); });
      c->stop_all_tasks();  // on_destroy may have started one
    }
  }
  // The surviving parent holds raw child pointers, so the subtree's root must leave its list
  // before being freed.
  if (o->transform().parent()) {
    auto& siblings = o->transform().parent()->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform()), siblings.end());
    o->transform().parent_ = nullptr;
  }
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    if (GameObject* g = it->get()) free_object(g);
  }
}

void World::destroy_immediate(Component* c) {
  if (!c || c->destroy_pending_) return;
  if (c == &c->game_object().transform()) return;
  c->stop_all_tasks();
  disable(c);
  c->destroy_pending_ = true;
  if (c->awoken_) guarded(c, "OnDestroy", [c] { c->on_destroy(); });
  c->stop_all_tasks();
  GameObject* o = c->game_object_;
  auto& v = o->components_;
  auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
  if (it != v.end()) {
    // Held in a local so that the destructor runs after the list has closed the gap.
    std::unique_ptr<Component> dying = std::move(*it);
    v.erase(it);
  }
}

void World::free_object(GameObject* o) {
  int index = o->world_index_;
  if (index < 0 || index >= static_cast<int>(objects_.size()) || objects_[index].get() != o) return;
  std::unique_ptr<GameObject> dying = std::move(objects_[index]);
  // The last object fills the gap instead of shifting the rest: with five objects, freeing index 1
  // moves index 4 there and rewrites its world_index_ to 1.
  if (index != static_cast<int>(objects_.size()) - 1) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->world_index_ = index;
  }
  objects_.pop_back();
  // Children have been freed before their parents; clear what would point at them.
  dying->transform_->children_.clear();
}

void World::flush_destroyed() {
  // Destroying may queue more (on_destroy destroying others): loop until quiet.
  while (!destroy_components_.empty() || !destroy_objects_.empty()) {
    // Callbacks may append to the member queue while this batch is walked, so the batch is moved
    // to a local first.
    auto components = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& r : components) destroy_immediate(r.get());
    auto objects = std::move(destroy_objects_);
    destroy_objects_.clear();
    for (auto& r : objects) destroy_immediate(r.get());
  }
}

void World::destroy_all() {
  flush_destroyed();
  // The table is read afresh each turn, so objects created by an on_destroy are destroyed as well.
  while (!objects_.empty()) {
    // Destroy roots; a root's subtree goes with it.
    GameObject* o = objects_.back().get();
    while (o->transform().parent()) o = &o->transform().parent()->game_object();
    destroy_immediate(o);
    flush_destroyed();
  }
}

}  // namespace sprout::engine
