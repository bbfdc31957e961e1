/*
 * Passes a component's requests on to the engine that is current: enabling and destruction go to
 * its world, tasks to its scheduler. Named messages stay here, as a list that on_message fills and
 * receive_message searches.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"

namespace sprout::engine {

Component::~Component() = default;

Transform& Component::transform() const { return game_object_->transform(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so the world sees the new value; a component not yet attached just
  // keeps it.
  if (game_object_) Engine::current().world().on_component_enabled_changed(this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && game_object_ && game_object_->active_in_hierarchy() && !destroy_pending_;
}

// A name has one handler: registering it again replaces the old one.
void Component::on_message(std::string name, MessageHandler handler) {
  for (auto& [n, h] : messages_) {
    if (n == name) {
      h = std::move(handler);
      return;
    }
  }
  messages_.emplace_back(std::move(name), std::move(handler));
}

bool Component::receive_message(std::string_view name, const MessageValue& arg) {
  for (auto& [n, h] : messages_) {
    if (n == name) {
      auto handler = h;  // the handler may replace itself
      handler(arg);
      return true;
    }
  }
  return false;
}

TaskHandle Component::start_task(Task task) { return Engine::current().scheduler().start(this, std::move(task)); }

void Component::stop_task(const TaskHandle& handle) { Engine::current().scheduler().stop(handle.id); }

void Component::stop_all_tasks() {
  // With no tasks counted, this avoids Engine::current(), which aborts when no engine runs.
  if (task_count_ > 0) Engine::current().scheduler().stop_owner(this);
}

void Component::destroy() { Engine::current().world().destroy(this); }

}  // namespace sprout::engine
