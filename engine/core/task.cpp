/*
 * Supplies the coroutine side of tasks: frame ownership, exceptions and the awaitables. The
 * factories only fill in a Wait; no clock is read until co_await calls await_suspend, which
 * completes it and stores it in the promise for the scheduler to read. Awaiting another task goes
 * to start_child instead. Both suspend paths go through the current Engine.
 */
#include "engine/core/task.h"

#include <exception>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sprout::engine {

// Logs and swallows the exception, so the coroutine reaches its final suspend and the scheduler
// finishes it like a normal return; an awaiting parent goes on.
void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::exception(std::string("Task: ") + e.what(), "");
  } catch (...) {
    Log::exception("Task: unknown exception", "");
  }
}

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

bool Task::ChildAwaiter::await_suspend(Handle parent) {
  return Engine::current().scheduler().start_child(parent, child);
}

void WaitAwaiter::await_suspend(Task::Handle h) {
  const Time& t = Engine::current().time();
  Wait w = std::move(wait);
  w.frame = t.frame_count;
  // Turns a duration into a deadline: wait_seconds(0.25) awaited at time 10 ends at 10.25.
  if (w.kind == WaitKind::Seconds) w.until += t.time;
  if (w.kind == WaitKind::RealSeconds) w.until += t.realtime_since_startup;
  h.promise().wait = std::move(w);
}

static WaitAwaiter make(WaitKind kind) {
  WaitAwaiter a;
  a.wait.kind = kind;
  return a;
}

WaitAwaiter next_frame() { return make(WaitKind::NextFrame); }
WaitAwaiter end_of_frame() { return make(WaitKind::EndOfFrame); }
WaitAwaiter next_physics_step() { return make(WaitKind::PhysicsStep); }

WaitAwaiter wait_seconds(double seconds) {
  auto a = make(WaitKind::Seconds);
  a.wait.until = seconds;
  return a;
}

WaitAwaiter wait_real_seconds(double seconds) {
  auto a = make(WaitKind::RealSeconds);
  a.wait.until = seconds;
  return a;
}

WaitAwaiter wait_until(std::function<bool()> predicate) {
  auto a = make(WaitKind::Until);
  a.wait.predicate = std::move(predicate);
  return a;
}

WaitAwaiter wait_while(std::function<bool()> predicate) {
  return wait_until([p = std::move(predicate)] { return !p(); });
}

WaitAwaiter wait_for(const WaitObject& object) {
  auto a = make(WaitKind::Object);
  a.wait.object = &object;
  return a;
}

WaitAwaiter wait_for(std::shared_ptr<const WaitObject> object) {
  auto a = make(WaitKind::Object);
  // Read before the move below empties the pointer.
  a.wait.object = object.get();
  a.wait.object_keep = std::move(object);
  return a;
}

}  // namespace sprout::engine
