/*
 * Serves ready copies of template objects from named queues. The public Init and Get calls reduce
 * their argument to a Template, and init_from and get_from then treat objects, prefabs and
 * components alike. Copies join a queue at the back and leave at the front, after entries that
 * died while waiting have been pruned. The current manager is one static reference, set in awake
 * and released in on_destroy.
 */
#include "resources/pool_manager.h"

#include <algorithm>

#include "engine/bundle/prefab.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/registry/component_registry.h"
#include "engine/registry/object_copy.h"

SPROUT_COMPONENT_TYPES(PoolManager) { sprout::engine::ComponentRegistry::register_component<sprout::PoolManager>("PoolManager"); }

namespace sprout {
namespace {

engine::Ref<PoolManager>& instance() {
  static engine::Ref<PoolManager> ref;
  return ref;
}

// An object whose destruction was requested still exists until the frame ends, so testing the
// reference alone would let a dying copy be handed out.
bool gone(const engine::Ref<engine::GameObject>& ref) { return !ref || ref->destroy_requested(); }

// Drops the copies destroyed (or due to be at the end of the frame) while they waited.
void prune(std::deque<engine::Ref<engine::GameObject>>& pool) {
  pool.erase(std::remove_if(pool.begin(), pool.end(), gone), pool.end());
}

}  // namespace

PoolManager* PoolManager::Instance() { return instance().get(); }

void PoolManager::awake() { instance() = engine::Ref<PoolManager>(this); }

void PoolManager::on_destroy() {
  _pool.clear();
  // Releases the reference only if it is still this manager's: when a second manager woke later,
  // destroying the first must leave Instance() pointing at the second.
  if (instance().get() == this) instance().reset();
}

PoolManager::Template PoolManager::as_template(const engine::Component& original) {
  return {original.type_name(), &original.game_object(), nullptr};
}

PoolManager::Pool& PoolManager::pool_of(const std::string& name) {
  auto it = _pool.find(name);
  if (it == _pool.end()) it = _pool.emplace(name, Pool{}).first;
  return it->second;
}

engine::GameObject* PoolManager::make_copy(const Template& t) {
  engine::Placement at;
  at.parent = &transform();
  at.world_position_stays = true;
  if (t.prefab) return t.prefab->instantiate(at);
  return engine::instantiate_object(*t.object, at);
}

void PoolManager::init_from(const Template& t, int count) {
  Pool& pool = pool_of(t.pool);
  prune(pool);
  // The count is both threshold and batch size: with 5 waiting, a count of 5 adds nothing; with 3
  // waiting it adds 5 and leaves 8.
  if (static_cast<int>(pool.size()) >= count) return;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* copy = make_copy(t);
    if (!copy) return;  // the template makes nothing (logged by the copy); the rest would fail alike
    copy->set_active(false);
    copy->set_name(t.pool);
    // A copy's wake-up code may have moved it; waiting copies live under the manager.
    if (copy->transform().parent() != &transform()) copy->transform().set_parent(&transform());
    pool.emplace_back(copy);
  }
}

engine::GameObject* PoolManager::get_from(const Template& t) {
  Pool* pool = &pool_of(t.pool);
  prune(*pool);
  if (pool->empty()) {
    // One refill: a template that makes nothing (a destroyed original, a released prefab)
    // must not keep the caller looping.
    init_from(t, kRefillCount);
    // Copies may run wake-up code that reaches back into the manager, so the queue is looked up
    // again instead of reusing the earlier pointer.
    pool = &pool_of(t.pool);
    if (pool->empty()) {
      engine::Log::error("PoolManager>>> Get: template '" + t.pool + "' made no copy");
      return nullptr;
    }
  }
  engine::GameObject* go = pool->front().get();
  pool->pop_front();
  // The copy has already left the queue, so activation code that calls Get cannot be given the
  // same object.
  go->set_active(true);
  return go;
}

void PoolManager::Init(const engine::GameObject& original, int count) {
  init_from({original.name(), &original, nullptr}, count);
}

void PoolManager::Init(const std::shared_ptr<engine::Prefab>& prefab, int count) {
  if (prefab) init_from({prefab->name(), nullptr, prefab.get()}, count);
}

engine::GameObject* PoolManager::Get(const engine::GameObject& original) {
  return get_from({original.name(), &original, nullptr});
}

engine::GameObject* PoolManager::Get(const std::shared_ptr<engine::Prefab>& prefab) {
  if (!prefab) return nullptr;
  return get_from({prefab->name(), nullptr, prefab.get()});
}

void PoolManager::Init(const engine::Component& original, int count) { init_from(as_template(original), count); }

void PoolManager::BackToPool(const std::string& name, engine::GameObject* object) {
  if (!object || object->destroy_requested()) return;
  object->transform().set_parent(&transform());
  object->set_active(false);
  object->set_name(name);
  Pool& pool = pool_of(name);
  // Guards against an object put back twice: with two entries, two later calls to Get would hand
  // it to two callers.
  if (std::find(pool.begin(), pool.end(), object) == pool.end()) pool.emplace_back(object);
}

void PoolManager::BackToPool(engine::Component* component) {
  if (component) BackToPool(component->type_name(), &component->game_object());
}

int PoolManager::waiting(std::string_view name) {
  // Searches without pool_of, so asking about an unknown name creates no empty queue.
  auto it = _pool.find(name);
  if (it == _pool.end()) return 0;
  prune(it->second);
  return static_cast<int>(it->second.size());
}

}  // namespace sprout
