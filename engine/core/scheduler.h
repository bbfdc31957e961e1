// Runs the tasks of every component, pass by pass as the frame goes (see task.h for the
// invariants). Entries are kept in start order; finished and stopped ones are compacted
// after each pass.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {

class Component;
struct Time;

enum class TaskPass { Update, EndOfFrame, PhysicsStep };

class Scheduler {
 public:
  explicit Scheduler(const Time& time);
  ~Scheduler();

  TaskHandle start(Component* owner, Task task);
  void stop(uint64_t id);
  void stop_owner(Component* owner);
  bool running(uint64_t id) const;
  void run_pass(TaskPass pass);
  size_t size() const { return by_id_.size(); }
  void stop_all();

  // Used by Task::ChildAwaiter: starts child under the parent's owner; false when the
  // child finished synchronously (the parent then continues at once).
  bool start_child(Task::Handle parent, Task::Handle child);

 private:
  struct Entry {
    uint64_t id;
    Task::Handle handle;
    Component* owner;
    Ref<Component> owner_ref;
    uint64_t parent = 0;
    bool done = false;
    bool resuming = false;  // its frame is executing (possibly below a nested resume)
    bool counted = true;    // still counted in the owner's task_count_
    Wait wait;              // copied out of the promise when the task suspends: one less pointer to chase per check
  };
  Entry* find(uint64_t id) const;
  bool ready(const Entry& e, TaskPass pass) const;
  void resume(Entry& e);
  void finish(Entry& e);
  void compact();
  Entry* register_entry(Component* owner, Task::Handle h, uint64_t parent);

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<uint64_t, Entry*> by_id_;
  uint64_t next_id_ = 1;
  int resuming_depth_ = 0;
  bool dirty_ = false;
};

}  // namespace sprout::engine
