/*
 * Starts coroutine tasks, resumes them when their wait is over and frees their frames. start and
 * start_child register an entry and run it at once to its first wait; run_pass then walks the
 * entries in start order, asks ready and resumes. resume, finish and stop share the done and
 * resuming flags: a frame is destroyed only when it is not executing, so a task stopped while it
 * runs is freed once control returns to resume. compact drops the dead entries afterwards.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace sprout::engine {

Scheduler::Scheduler(const Time& time) : time_(time) {}

Scheduler::~Scheduler() { stop_all(); }

Scheduler::Entry* Scheduler::find(uint64_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

Scheduler::Entry* Scheduler::register_entry(Component* owner, Task::Handle h, uint64_t parent) {
  auto e = std::make_unique<Entry>();
  e->id = next_id_++;
  e->handle = h;
  e->owner = owner;
  e->owner_ref = Ref<Component>(owner);
  e->parent = parent;
  e->counted = owner != nullptr;
  h.promise().id = e->id;
  Entry* raw = e.get();
  // Entries live on the heap, so raw pointers and references to them hold while the vector grows
  // during a resume.
  entries_.push_back(std::move(e));
  by_id_[raw->id] = raw;
  if (owner) ++owner->task_count_;
  return raw;
}

TaskHandle Scheduler::start(Component* owner, Task task) {
  Task::Handle h = task.release();
  if (!h) return {};
  Entry* e = register_entry(owner, h, 0);
  uint64_t id = e->id;
  resume(*e);
  return TaskHandle{running(id) ? id : 0};
}

bool Scheduler::start_child(Task::Handle parent, Task::Handle child) {
  Entry* p = find(parent.promise().id);
  Entry* c = register_entry(p ? p->owner : nullptr, child, p ? p->id : 0);
  uint64_t child_id = c->id;
  Wait w;
  w.kind = WaitKind::Child;
  w.child = child_id;
  w.frame = time_.frame_count;
  // Set before the child runs; resume moves it into the parent's entry once the parent has
  // suspended.
  parent.promise().wait = std::move(w);
  resume(*c);
  if (p && p->done) return true;  // the child stopped its parent: stay suspended, to be destroyed
  if (!running(child_id)) {
    // The child finished before its first wait: the parent goes on at once.
    parent.promise().wait = Wait{};
    return false;
  }
  return true;
}

bool Scheduler::running(uint64_t id) const {
  Entry* e = find(id);
  return e && !e->done;
}

void Scheduler::resume(Entry& e) {
  e.handle.promise().wait = Wait{};
  e.resuming = true;
  ++resuming_depth_;
  e.handle.resume();
  --resuming_depth_;
  e.resuming = false;
  if (e.done) {
    // stop already ran finish once and cleared counted, so this second call frees the frame
    // without lowering task_count_ twice.
    finish(e);  // stopped while it ran: its frame can go now
    return;
  }
  if (!e.handle.done()) {
    e.wait = std::move(e.handle.promise().wait);
    return;
  }
  finish(e);
  // A parent waiting on this child continues right away, unless it is the one resuming us.
  if (e.parent) {
    Entry* p = find(e.parent);
    // A parent still marked resuming is inside start_child, which sees the finished child itself
    // and lets the parent go on.
    if (p && !p->done && !p->resuming && p->wait.kind == WaitKind::Child && p->wait.child == e.id) {
      resume(*p);
    }
  }
}

void Scheduler::finish(Entry& e) {
  e.done = true;
  dirty_ = true;
  if (e.counted) {
    e.counted = false;
    if (Component* o = e.owner_ref.get()) --o->task_count_;
  }
  if (e.handle && !e.resuming) {
    e.handle.destroy();
    e.handle = {};
  }
}

void Scheduler::stop(uint64_t id) {
  Entry* e = find(id);
  if (!e || e->done) return;
  // Marked before anything is destroyed, so a nested stop of the same id returns at once.
  e->done = true;
  // The chain below goes too.
  if (e->handle && !e->resuming) {
    if (e->wait.kind == WaitKind::Child) stop(e->wait.child);
  }
  finish(*e);
}

void Scheduler::stop_owner(Component* owner) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.owner == owner && !e.done) stop(e.id);
  }
}

void Scheduler::stop_all() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i]->done) stop(entries_[i]->id);
  }
  compact();
}

bool Scheduler::ready(const Entry& e, TaskPass pass) const {
  const Wait& w = e.wait;
  switch (pass) {
    case TaskPass::EndOfFrame: return w.kind == WaitKind::EndOfFrame;
    case TaskPass::PhysicsStep: return w.kind == WaitKind::PhysicsStep;
    case TaskPass::Update: break;
  }
  // In the Update pass a wait set in frame 10 can end from frame 11 on, even wait_seconds(0).
  if (w.frame >= time_.frame_count) return false;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return time_.time >= w.until;
    case WaitKind::RealSeconds: return time_.realtime_since_startup >= w.until;
    case WaitKind::Until: return !w.predicate || w.predicate();
    case WaitKind::Object: return !w.object || !w.object->keep_waiting();
    case WaitKind::Child: return !running(w.child);  // a child stopped from outside releases its parent
    default: return false;
  }
}

void Scheduler::run_pass(TaskPass pass) {
  size_t n = entries_.size();  // tasks started during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.done || !e.handle) continue;
    if (e.owner && !e.owner_ref) {
      stop(e.id);  // the owner is gone: never resume into it
      continue;
    }
    if (ready(e, pass)) resume(e);
  }
  if (dirty_) compact();
}

void Scheduler::compact() {
  // Erasing now would shift entries_ under a run_pass further up the stack and free an entry that
  // resume still uses; dirty_ stays set, so a later pass does it.
  if (resuming_depth_ > 0) return;
  for (auto& e : entries_) {
    if (e->done && !e->handle) by_id_.erase(e->id);
  }
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done && !e->handle; });
  dirty_ = false;
}

}  // namespace sprout::engine
