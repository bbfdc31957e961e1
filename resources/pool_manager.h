// PoolManager: keeps inactive copies of template objects so that scripts take a ready copy
// instead of making one and put it back instead of destroying it. Pools are named: the plain
// operations after the template's name, the typed ones after the component type's registered
// name. Waiting copies are inactive children of the manager's object, named after their pool;
// a copy taken out is active and stays a child of the manager until the caller moves it.
//
// A template is a live object (copied with its whole tree) or a prefab. Beyond the plain rules:
// Get on a template that makes nothing tries one refill and then gives null with a log line;
// copies destroyed while they waited are skipped; putting back a destroyed object does nothing.
// Pools never shrink. Main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sprout::engine {
class Prefab;
}

namespace sprout {

class PoolManager : public engine::Component {
 public:
  const char* type_name() const override { return "PoolManager"; }

  static constexpr int kRefillCount = 5;

  // The last pool manager created, or null.
  static PoolManager* Instance();

  void Init(const engine::GameObject& original, int count);
  void Init(const std::shared_ptr<engine::Prefab>& prefab, int count);
  engine::GameObject* Get(const engine::GameObject& original);
  engine::GameObject* Get(const std::shared_ptr<engine::Prefab>& prefab);
  void BackToPool(const std::string& name, engine::GameObject* object);

  // Typed pools, named after the component's type.
  void Init(const engine::Component& original, int count);
  template <class T>
  T* Get(const T& original) {
    engine::GameObject* go = get_from(as_template(original));
    return go ? go->get_component<T>() : nullptr;
  }
  void BackToPool(engine::Component* component);

  // Copies waiting in `name` (destroyed ones not counted).
  int waiting(std::string_view name);

  void awake() override;
  void on_destroy() override;

 private:
  // What a pool copies: exactly one of object and prefab is set.
  struct Template {
    std::string pool;
    const engine::GameObject* object = nullptr;
    const engine::Prefab* prefab = nullptr;
  };
  using Pool = std::deque<engine::Ref<engine::GameObject>>;

  static Template as_template(const engine::Component& original);
  Pool& pool_of(const std::string& name);
  void init_from(const Template& t, int count);
  engine::GameObject* get_from(const Template& t);
  engine::GameObject* make_copy(const Template& t);

  std::map<std::string, Pool, std::less<>> _pool;
};

}  // namespace sprout
