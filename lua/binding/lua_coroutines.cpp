// The coroutine helpers, on the engine's frame-stepped tasks.
//
// A wait is one task: it waits as asked, then resumes the coroutine. The coroutine itself is held
// by a registry reference from the moment it waits until it is resumed or its wait is cancelled,
// so a coroutine nobody else refers to still runs to its end. If the task is stopped from outside
// (the host object was deactivated or destroyed), the task's frame releases the wait on its way
// out, so no reference is left behind.
#include "lua/binding/lua_coroutines.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "lua/binding/class_builder.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_state.h"

namespace sprout::lua {
namespace {

// Only the address is used: as a light userdata it is the registry key of the table that maps each
// waiting coroutine to its wait id, so it cannot clash with string or number keys.
char kComapKey;

CoroutineHost& host_of(lua_State* L) {
  LuaState* s = LuaState::from(L);
  if (!s || !s->is_open()) raise("the Lua host is closed");
  return s->coroutines();
}

// lua_pushthread returns 1 for the main thread, which cannot yield. The wait helpers call this
// before they register anything, so a call from outside a coroutine leaves no pending entry or
// task behind.
void require_coroutine(lua_State* L, const char* what) {
  if (lua_pushthread(L) == 1) {
    lua_pop(L, 1);
    raise(std::string(what) + " must be called inside a coroutine");
  }
  lua_pop(L, 1);
}

// Follows Lua's own rule: nil (monostate here) and false are false and the rest is true, so a loop
// function that returns 0 keeps its loop going.
bool truthy(const LuaValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return false;
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  return true;
}

// Message and traceback of a coroutine that failed; the message is popped from co.
LuaError coroutine_error(lua_State* L, lua_State* co) {
  const char* m = lua_tostring(co, -1);
  std::string msg = m ? m : "(error object is not a string)";
  // Lua does not unwind a failed coroutine, so its frames are still there to walk. The text lands
  // on L, not on co.
  luaL_traceback(L, co, nullptr, 0);
  LuaError e;
  e.message = msg;
  const char* tb = lua_tostring(L, -1);
  e.traceback = tb ? tb : "";
  if (!e.traceback.empty() && e.traceback[0] == '\n') e.traceback.erase(0, 1);
  lua_pop(L, 1);
  lua_settop(co, 0);
  return e;
}

int w_start_coroutine(lua_State* L) {
  check_function(L, 1);
  int nargs = lua_gettop(L) - 1;
  lua_State* co = lua_newthread(L);  // f, args..., co
  lua_insert(L, 1);                  // co, f, args...
  lua_xmove(L, co, nargs + 1);       // co
  int rc = lua_resume(co, nargs);
  // 0 means f has already returned and LUA_YIELD that it is suspended; in both cases the caller
  // gets the coroutine. Any other code is an error, thrown to the script that called
  // StartCoroutine.
  if (rc != 0 && rc != LUA_YIELD) {
    LuaError e = coroutine_error(L, co);
    throw LuaScriptError(e.full());
  }
  lua_settop(co, 0);
  return 1;
}

// The wait is registered while the coroutine still runs, and only then does lua_yield suspend it.
// CoroutineHost::resume passes no arguments back, so the call returns nothing to the script. The
// other wait helpers follow the same order.
int w_wait_seconds(lua_State* L) {
  double t = check_number(L, 1);
  require_coroutine(L, "WaitForSeconds");
  CoroutineHost::WaitRequest request;
  request.kind = CoroutineHost::WaitKind::Seconds;
  request.seconds = t;
  host_of(L).wait(L, std::move(request));
  return lua_yield(L, 0);
}

int w_wait_fixed(lua_State* L) {
  require_coroutine(L, "WaitForFixedUpdate");
  CoroutineHost::WaitRequest request;
  request.kind = CoroutineHost::WaitKind::PhysicsStep;
  host_of(L).wait(L, std::move(request));
  return lua_yield(L, 0);
}

int w_wait_end_of_frame(lua_State* L) {
  require_coroutine(L, "WaitForEndOfFrame");
  CoroutineHost::WaitRequest request;
  request.kind = CoroutineHost::WaitKind::EndOfFrame;
  host_of(L).wait(L, std::move(request));
  return lua_yield(L, 0);
}

int w_yield(lua_State* L) {
  require_coroutine(L, "Yield");
  CoroutineHost::WaitRequest request;
  int t = lua_type(L, 1);
  // LUA_TNONE is -1 and LUA_TNIL is 0, so the first test takes a missing argument as well as nil.
  // A number's value is not used: Yield(5) waits one frame, just as Yield() does.
  if (t <= LUA_TNIL || t == LUA_TNUMBER) {
    request.kind = CoroutineHost::WaitKind::Frame;
  } else {
    Box* b = to_box(L, 1);
    const ClassInfo* c = b ? b->cls : nullptr;
    while (c && !c->keep_waiting) c = c->base;
    if (!b || !c) raise("Yield: " + type_name_at(L, 1) + " is not something to wait on");
    auto keep_waiting = c->keep_waiting;
    request.kind = CoroutineHost::WaitKind::Object;
    if (b->cls->kind == BoxKind::Ref) {
      // The wait holds a Ref instead of a raw pointer, so an object destroyed meanwhile reads as
      // null and ends the wait.
      engine::Ref<engine::Object> ref = static_cast<RefBox*>(b)->ref;
      request.done = [ref, keep_waiting] {
        engine::Object* o = ref.get();
        return !o || !keep_waiting(o);
      };
    } else {
      auto* sb = static_cast<SharedBox*>(b);
      // Sharing ownership keeps the object alive while the wait polls it, even if the script drops
      // its last handle.
      std::shared_ptr<void> owner = sb->owner;
      // keep_waiting comes from class c, which may be a base of the box's class, so the pointer is
      // converted to c first.
      void* p = b->cls->cast_to(sb->ptr, c);
      request.done = [owner, p, keep_waiting] { return !keep_waiting(p); };
    }
  }
  host_of(L).wait(L, std::move(request));
  return lua_yield(L, 0);
}

int w_stop_coroutine(lua_State* L) {
  if (lua_type(L, 1) != LUA_TTHREAD) arg_error(L, 1, "coroutine");
  host_of(L).stop_coroutine(L, 1);
  return 0;
}

int w_stop_all(lua_State* L) {
  host_of(L).stop_all_waits();
  return 0;
}

int w_wrap(lua_State* L) {
  check_function(L, 1);
  push_shared_ptr(L, host_of(L).wrap(L, 1));
  return 1;
}

// Calls f once per frame until the call fails, its first result is missing or false, or the VM
// closes. The task parameter lives in the coroutine frame and outlives the locals, so the raw
// pointer in Done is still valid when its destructor runs.
engine::Task loop_task(std::shared_ptr<LuaLife> life, LuaFunction f, std::shared_ptr<LuaTask> task) {
  struct Done {
    LuaTask* t;
    ~Done() { t->stop(); }
  } done{task.get()};
  // Tested again after every suspension, because the VM may have closed in between and f must not
  // be called then.
  while (life->alive) {
    std::vector<LuaValue> results;
    if (!f.call_results(&results, nullptr)) break;
    if (results.empty() || !truthy(results[0])) break;
    co_await engine::next_frame();
  }
}

}  // namespace

// running_ is cleared before the scheduler is called, because stopping the task destroys its frame
// and the Done in it calls stop() again; that second call returns at once.
void LuaTask::stop() {
  if (!running_) return;
  running_ = false;
  // scheduler_ is only compared until it proves to be the current engine's, so a LuaTask kept past
  // its engine does not reach into an old scheduler. id_ is still 0 if the loop ends while it is
  // being started.
  if (id_ && engine::Engine::has_current() && &engine::Engine::current().scheduler() == scheduler_) {
    scheduler_->stop(id_);
  }
}

CoroutineHost::CoroutineHost(LuaState& state) : state_(state) {}
CoroutineHost::~CoroutineHost() = default;

void CoroutineHost::set_owner(engine::Component* owner) {
  owner_ = engine::Ref<engine::Component>(owner);
  // owner_ reads null both when no owner was set and when the owner has been destroyed; this flag
  // lets wait() tell the two apart and raise for the second.
  has_owner_ = owner != nullptr;
}

void CoroutineHost::install(lua_State* L) {
  StackGuard guard(L, "CoroutineHost::install");
  struct Fn {
    const char* name;
    lua_CFunction fn;
  };
  for (const Fn& f : {Fn{"StartCoroutine", w_start_coroutine}, Fn{"WaitForSeconds", w_wait_seconds},
                      Fn{"WaitForFixedUpdate", w_wait_fixed}, Fn{"WaitForEndOfFrame", w_wait_end_of_frame},
                      Fn{"Yield", w_yield}, Fn{"StopCoroutine", w_stop_coroutine},
                      Fn{"StopAllCoroutine", w_stop_all}, Fn{"WrapLuaCoroutine", w_wrap}}) {
    push_bound_function(L, f.fn, f.name);
    lua_setglobal(L, f.name);
  }
}

// Leaves the table on top of the stack. It is created on first use, and again after stop_all_waits
// has removed it from the registry.
void CoroutineHost::push_comap(lua_State* L) {
  lua_pushlightuserdata(L, &kComapKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  // Weak keys: the table alone does not keep a coroutine alive. The registry reference in Pending
  // does that, for as long as the wait lasts.
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &kComapKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

engine::Scheduler* CoroutineHost::start(engine::Task task, uint64_t* task_id) {
  if (!engine::Engine::has_current()) raise("no engine is running to wait on");
  auto& scheduler = engine::Engine::current().scheduler();
  engine::Component* owner = owner_.get();
  engine::TaskHandle h = owner ? owner->start_task(std::move(task)) : scheduler.start(nullptr, std::move(task));
  *task_id = h.id;
  return &scheduler;
}

void CoroutineHost::wait(lua_State* L, WaitRequest request) {
  if (!engine::Engine::has_current()) raise("no engine is running to wait on");
  if (has_owner_ && !owner_) raise("the Lua host's object is gone");
  uint64_t id = next_id_++;
  lua_pushthread(L);
  int co_ref = state_.ref_top(L);
  push_comap(L);
  lua_pushthread(L);
  lua_pushnumber(L, static_cast<lua_Number>(id));
  // Each coroutine has one entry, and a new wait overwrites the older id. If a script itself
  // resumes a coroutine during wait 5 and it then waits as 6, the table holds 6; when task 5 ends,
  // resume(5) sees the mismatch and leaves the coroutine alone.
  lua_rawset(L, -3);
  lua_pop(L, 1);
  pending_[id] = Pending{co_ref, 0, nullptr};
  uint64_t task_id = 0;
  engine::Scheduler* scheduler = start(wait_task(state_.life(), id, std::move(request)), &task_id);
  // Looked up again because the wait may already be over when start() returns, and its entry
  // erased.
  auto it = pending_.find(id);
  if (it != pending_.end()) {
    it->second.task = task_id;
    it->second.scheduler = scheduler;
  }
}

engine::Task CoroutineHost::wait_task(std::shared_ptr<LuaLife> life, uint64_t id, WaitRequest request) {
  // Stopped from outside: the wait is released as the frame goes.
  struct Release {
    std::shared_ptr<LuaLife> life;
    uint64_t id;
    // Also runs after a normal resume, when the id is already erased and drop does nothing.
    // stop_task is false because this task is on its way out already.
    ~Release() {
      if (life->alive && life->state) life->state->coroutines().drop(id, false);
    }
  } release{life, id};
  switch (request.kind) {
    case WaitKind::Frame: co_await engine::next_frame(); break;
    case WaitKind::Seconds: co_await engine::wait_seconds(request.seconds); break;
    case WaitKind::PhysicsStep: co_await engine::next_physics_step(); break;
    case WaitKind::EndOfFrame: co_await engine::end_of_frame(); break;
    case WaitKind::Object: co_await engine::wait_until(request.done); break;
  }
  if (life->alive && life->state) life->state->coroutines().resume(id);
}

void CoroutineHost::resume(uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending p = it->second;
  pending_.erase(it);
  LuaState::CallScope scope(state_);
  lua_State* L = state_.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, p.co_ref);  // co
  // The reference can go now: the copy on L's stack holds the coroutine for the rest of this call.
  state_.unref(p.co_ref);
  lua_State* co = lua_tothread(L, -1);
  push_comap(L);
  lua_pushvalue(L, -2);
  lua_rawget(L, -2);
  bool mine = lua_type(L, -1) == LUA_TNUMBER && static_cast<uint64_t>(lua_tonumber(L, -1)) == id;
  lua_pop(L, 1);
  // Cleared before lua_resume, since the coroutine may wait again at once and clearing afterwards
  // would wipe its new id.
  if (mine) {
    lua_pushvalue(L, -2);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);  // co
  if (!co || !mine || lua_status(co) != LUA_YIELD) {
    lua_pop(L, 1);
    return;
  }
  int rc = lua_resume(co, 0);
  if (rc != 0 && rc != LUA_YIELD) {
    report_lua_error(coroutine_error(L, co), "coroutine");
  } else {
    lua_settop(co, 0);
  }
  lua_pop(L, 1);
}

void CoroutineHost::drop(uint64_t id, bool stop_task) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending p = it->second;
  // Erased before the task is stopped, because stopping it runs Release in wait_task, which calls
  // drop with the same id and must find nothing.
  pending_.erase(it);
  if (lua_State* L = state_.L()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, p.co_ref);
    push_comap(L);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    bool mine = lua_type(L, -1) == LUA_TNUMBER && static_cast<uint64_t>(lua_tonumber(L, -1)) == id;
    lua_pop(L, 1);
    if (mine) {
      lua_pushvalue(L, -2);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
    lua_pop(L, 2);
    state_.unref(p.co_ref);
  }
  if (stop_task && p.task && engine::Engine::has_current() &&
      &engine::Engine::current().scheduler() == p.scheduler) {
    p.scheduler->stop(p.task);
  }
}

bool CoroutineHost::stop_coroutine(lua_State* L, int idx) {
  push_comap(L);
  lua_pushvalue(L, idx);
  lua_rawget(L, -2);
  bool has = lua_type(L, -1) == LUA_TNUMBER;
  uint64_t id = has ? static_cast<uint64_t>(lua_tonumber(L, -1)) : 0;
  lua_pop(L, 2);
  if (has) drop(id, true);
  return has;
}

void CoroutineHost::stop_all_waits() {
  std::vector<uint64_t> ids;
  ids.reserve(pending_.size());
  // The ids are copied first because drop erases from pending_, which would invalidate a loop over
  // it.
  for (auto& [id, p] : pending_) ids.push_back(id);
  for (uint64_t id : ids) drop(id, true);
  if (lua_State* L = state_.L()) {
    lua_pushlightuserdata(L, &kComapKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

void CoroutineHost::stop_all_tasks() {
  stop_all_waits();
  auto loops = std::move(loops_);
  loops_.clear();
  for (auto& w : loops) {
    if (auto t = w.lock()) t->stop();
  }
}

std::shared_ptr<LuaTask> CoroutineHost::wrap(lua_State* L, int fn_idx) {
  LuaFunction f = LuaFunction::from_stack(L, fn_idx);
  f.set_context("WrapLuaCoroutine");
  auto task = std::make_shared<LuaTask>();
  std::erase_if(loops_, [](const std::weak_ptr<LuaTask>& w) { return w.expired(); });
  loops_.push_back(task);
  uint64_t task_id = 0;
  engine::Scheduler* scheduler = start(loop_task(state_.life(), std::move(f), task), &task_id);
  // The first call of f may already have ended the loop inside start(); then running_ is false and
  // there is no id worth keeping.
  if (task->running_) {
    task->id_ = task_id;
    task->scheduler_ = scheduler;
    if (!task_id) task->running_ = false;
  }
  return task;
}

}  // namespace sprout::lua

static int w_task_stop(lua_State* L) {
  sprout::lua::check_object<sprout::lua::LuaTask>(L, 1)->stop();
  return 0;
}

static int w_task_running(lua_State* L) {
  lua_pushboolean(L, sprout::lua::check_object<sprout::lua::LuaTask>(L, 1)->running());
  return 1;
}

SPROUT_LUA_BINDER(LuaTask) {
  b.cls<sprout::lua::LuaTask>("LuaTask").method("Stop", w_task_stop).property("running", w_task_running);
}
