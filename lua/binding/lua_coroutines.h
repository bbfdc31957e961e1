// The coroutine helpers scripts use to wait on the engine:
//
//   StartCoroutine(f, ...)   runs f in a new coroutine at once; returns the coroutine
//   WaitForSeconds(t)        (inside a coroutine) resumes t seconds of game time later
//   WaitForFixedUpdate()     resumes after the next physics step
//   WaitForEndOfFrame()      resumes at the end of the current frame
//   Yield(o)                 resumes when the engine-side wait object o is done; no argument
//                            (or a number) waits one frame
//   StopCoroutine(co)        cancels co's pending wait; co is never resumed
//   StopAllCoroutine()       cancels the pending waits of every suspended coroutine
//   WrapLuaCoroutine(f)      a frame-stepped task calling f now and then once per frame while
//                            f returns a true value; returned as a LuaTask (Stop, running;
//                            Yield(task) waits for it to end)
//
// Each wait is a frame-stepped task owned by the owner component (the Lua host's object). The
// suspended coroutines are kept in a weak-keyed table mapping each one to its pending wait; a
// resume removes the entry first. A coroutine that fails on a resume driven by the engine has
// its error logged with the coroutine's traceback; StartCoroutine raises it to its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class Component;
class Scheduler;
}  // namespace sprout::engine

namespace sprout::lua {

class LuaState;
struct LuaLife;

// What WrapLuaCoroutine returns.
class LuaTask {
 public:
  bool running() const { return running_; }
  bool keep_waiting() const { return running_; }
  void stop();

 private:
  friend class CoroutineHost;
  uint64_t id_ = 0;
  engine::Scheduler* scheduler_ = nullptr;
  bool running_ = true;
};

class CoroutineHost {
 public:
  explicit CoroutineHost(LuaState& state);
  ~CoroutineHost();

  // The component whose tasks the waits become. Without one, waits run as tasks of no owner.
  void set_owner(engine::Component* owner);
  engine::Component* owner() const { return owner_.get(); }

  // Registers the global helpers in the VM.
  void install(lua_State* L);

  // Suspended coroutines with a pending wait.
  size_t pending() const { return pending_.size(); }
  // StopAllCoroutine: cancels every pending wait and forgets the coroutines.
  void stop_all_waits();
  // Also stops the WrapLuaCoroutine tasks; used when the VM closes.
  void stop_all_tasks();

  // ---- used by the helpers ----
  enum class WaitKind { Frame, Seconds, PhysicsStep, EndOfFrame, Object };
  struct WaitRequest {
    WaitKind kind = WaitKind::Frame;
    double seconds = 0;
    std::function<bool()> done;  // Object waits
  };
  // Registers a wait for the running coroutine L (which then yields).
  void wait(lua_State* L, WaitRequest request);
  // Cancels the pending wait of the coroutine at idx; false when it had none.
  bool stop_coroutine(lua_State* L, int idx);
  std::shared_ptr<LuaTask> wrap(lua_State* L, int fn_idx);

 private:
  struct Pending {
    int co_ref;
    uint64_t task;
    engine::Scheduler* scheduler;
  };
  static engine::Task wait_task(std::shared_ptr<LuaLife> life, uint64_t id, WaitRequest request);
  void resume(uint64_t id);
  void drop(uint64_t id, bool stop_task);
  engine::Scheduler* start(engine::Task task, uint64_t* task_id);
  void push_comap(lua_State* L);

  LuaState& state_;
  engine::Ref<engine::Component> owner_;
  bool has_owner_ = false;
  std::unordered_map<uint64_t, Pending> pending_;
  std::vector<std::weak_ptr<LuaTask>> loops_;
  uint64_t next_id_ = 1;
};

}  // namespace sprout::lua
