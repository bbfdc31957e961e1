// Components: behaviour attached to a scene object. The lifecycle a component sees, in order:
// awake (once, when its object is or becomes active), on_enable, start (once, before its first
// update), update / late_update / fixed_update while active and enabled, on_disable, on_destroy.
// Only components that override update, late_update or fixed_update are visited each frame.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/object.h"

namespace sprout::engine {

class GameObject;
class Transform;
class Task;
struct TaskHandle;

enum FrameCallback : unsigned {
  kCallUpdate = 1,
  kCallLateUpdate = 2,
  kCallFixedUpdate = 4,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& game_object() const { return *game_object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  // Being destroyed right now (inside on_disable / on_destroy of its destruction).
  bool destroy_pending() const { return destroy_pending_; }

  // The type name used by the component registry, messages and the Lua binding.
  virtual const char* type_name() const { return "Component"; }

  // Lifecycle. The defaults do nothing.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_application_focus(bool) {}
  virtual void on_application_pause(bool) {}

  // Named messages. A component declares the names it answers; receive_message may be
  // overridden by components that answer dynamically (script behaviours).
  using MessageHandler = std::function<void(const MessageValue&)>;
  void on_message(std::string name, MessageHandler handler);
  virtual bool receive_message(std::string_view name, const MessageValue& arg);

  // Frame-stepped tasks owned by this component: they stop when it is destroyed or its
  // object is deactivated.
  TaskHandle start_task(Task task);
  void stop_task(const TaskHandle& handle);
  void stop_all_tasks();

  // Deferred to the end of the frame.
  void destroy();

 private:
  friend class GameObject;
  friend class World;
  friend class Scheduler;

  GameObject* game_object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // on_enable ran and on_disable has not yet
  bool destroy_pending_ = false;
  unsigned callbacks_ = 0;
  int slots_[3] = {-1, -1, -1};  // positions in the world's update lists
  int task_count_ = 0;
  std::vector<std::pair<std::string, MessageHandler>> messages_;
};

// Which frame callbacks T overrides, worked out at compile time.
template <class T>
constexpr unsigned frame_callbacks_of() {
  unsigned mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= kCallUpdate;
  if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>) mask |= kCallLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>) mask |= kCallFixedUpdate;
  return mask;
}

}  // namespace sprout::engine
