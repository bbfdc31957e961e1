// The persistent-manager pattern: one scene object per manager, named in square brackets,
// created on first use of Instance(), surviving scene changes. A second copy destroys its
// object as soon as it wakes.
//
//   class AudioManager : public PersistentManager<AudioManager> {
//    public:
//     static constexpr const char* kObjectName = "[AudioManager]";
//   };
#pragma once

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace sprout::engine {

template <class T>
class PersistentManager : public Component {
 public:
  static T* Instance() {
    if (!instance_) {
      GameObject* go = GameObject::create(T::kObjectName);
      go->add_component<T>();
    }
    return instance_.get();
  }
  static bool IsInited() { return static_cast<bool>(instance_); }

  void awake() final {
    if (instance_ && instance_.get() != this) {
      game_object().destroy();
      return;
    }
    instance_ = Ref<T>(static_cast<T*>(this));
    Engine::current().scenes().dont_destroy_on_load(&game_object());
    awake_manager();
  }

 protected:
  // The manager's own start-up, run once for the surviving copy.
  virtual void awake_manager() {}

 private:
  static inline Ref<T> instance_;
};

}  // namespace sprout::engine
