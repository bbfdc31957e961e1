// Frame-stepped tasks: C++20 coroutines owned by a component, resumed by the scheduler.
//
//   Task Fade::run() {
//     co_await wait_seconds(0.25);
//     co_await wait_until([&] { return ready; });
//     co_await *request;              // any WaitObject
//     co_await child_task();          // runs nested; stopping this task stops it
//   }
//
// Invariants (the scheduler keeps them, callers may rely on them):
// - a task runs synchronously from start_task() up to its first wait;
// - a wait set during frame F is never satisfied by a pass of frame F, except end-of-frame
//   waits, which resume at the end of the frame they were set in;
// - only tasks present when a pass begins are resumed in that pass;
// - stopping a task (or all of an owner's) destroys its coroutine frame once it is not running,
//   and stops the child it waits on; a stopped task never resumes.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/wait_object.h"

namespace sprout::engine {

class Component;

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, PhysicsStep, Until, Object, Child };

struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;
  int64_t frame = 0;
  std::function<bool()> predicate;
  const WaitObject* object = nullptr;
  std::shared_ptr<const WaitObject> object_keep;
  uint64_t child = 0;
};

class Task {
 public:
  struct promise_type {
    Wait wait;
    uint64_t id = 0;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  Handle release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a task runs it as a child of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  Handle handle_;
};

struct TaskHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Awaitables. Each records what the task waits for in its promise.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter next_frame();
WaitAwaiter wait_seconds(double seconds);       // scaled game time
WaitAwaiter wait_real_seconds(double seconds);  // unscaled time
WaitAwaiter end_of_frame();
WaitAwaiter next_physics_step();
WaitAwaiter wait_until(std::function<bool()> predicate);
WaitAwaiter wait_while(std::function<bool()> predicate);
// The object must outlive the wait, or be held by the shared_ptr overload.
WaitAwaiter wait_for(const WaitObject& object);
WaitAwaiter wait_for(std::shared_ptr<const WaitObject> object);

}  // namespace sprout::engine
