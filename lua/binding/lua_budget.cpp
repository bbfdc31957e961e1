// The call budget.
//
// A debug count hook alone cannot stop a script: LuaJIT does not run hooks inside compiled
// traces, and a tight loop is compiled after a few dozen iterations. What does reach compiled
// code is LuaJIT's profiler: traces recorded while it runs in line mode carry a check of the
// profiler's flag, which its timer sets every 10 ms of CPU time, and the trace then leaves to
// the interpreter. So:
//   - the profiler runs on the VM from the moment it opens (before any trace is recorded); its
//     callback does nothing, the trace exits are all it is there for;
//   - a periodic timer signal on the VM's thread (every 50 ms) compares the clock with the
//     deadline of the call running now; past it, the signal handler installs a count hook, as
//     the stand-alone interpreter does for Ctrl-C;
//   - the hook raises the budget error at the next instruction the interpreter runs, and keeps
//     raising while the call has not returned, so a script that catches the error with pcall
//     is stopped at its next instruction all the same.
// The hook cannot be installed from the profiler's callback: LuaJIT restores the hook mask it
// had when the callback returns.
//
// Only one VM per process can be profiled; a call into another VM moves the profiler there and
// flushes that VM's traces so that they are recorded again with the checks.
#include "lua/binding/lua_budget.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <luajit.h>

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace sprout::lua {

ScriptLimits& script_limits() {
  static ScriptLimits limits;
  return limits;
}

namespace budget {
namespace {

constexpr long kTickNanoseconds = 50'000'000;

std::atomic<lua_State*> g_watched{nullptr};
std::atomic<int64_t> g_deadline{0};  // monotonic nanoseconds; 0 while no call is watched
std::atomic<bool> g_hooked{false};
double g_seconds = 0;
lua_State* g_profiled = nullptr;

int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void on_profile(void*, lua_State*, int, int) {}

void budget_hook(lua_State* L, lua_Debug*) {
  lua_Debug here{};
  if (lua_getstack(L, 0, &here) && lua_getinfo(L, "Sl", &here) && here.currentline > 0) {
    lua_pushfstring(L, "%s:%d: ", here.short_src, here.currentline);
  } else {
    lua_pushliteral(L, "");
  }
  lua_pushfstring(L, "the script ran past its budget of %f s", g_seconds);
  lua_concat(L, 2);
  lua_error(L);
}

// xpcall's handler runs where the error was raised. For the budget's error that is still inside
// the hook, where LuaJIT runs no further hooks: a handler that loops would never be stopped. So
// once the budget has run out, the script's handler is skipped and the error passes as it is.
int guarded_handler(lua_State* L) {
  if (g_hooked.load(std::memory_order_relaxed)) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int w_xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guarded_handler, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

#if defined(__linux__)

timer_t g_timer{};
pid_t g_timer_thread = 0;

void on_tick(int) {
  int saved = errno;
  int64_t deadline = g_deadline.load(std::memory_order_relaxed);
  lua_State* L = g_watched.load(std::memory_order_relaxed);
  if (deadline != 0 && L && now_ns() > deadline) {
    g_hooked.store(true, std::memory_order_relaxed);
    lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1);
  }
  errno = saved;
}

int tick_signal() { return SIGRTMIN + 4; }

// The timer delivers to the thread that runs the VM, so the hook is installed between two of
// its instructions, never from another thread.
void arm_timer() {
  pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  if (g_timer_thread != self) {
    if (g_timer_thread != 0) timer_delete(g_timer);
    g_timer_thread = 0;
    struct sigaction sa {};
    sa.sa_handler = on_tick;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(tick_signal(), &sa, nullptr);
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = tick_signal();
    ev._sigev_un._tid = self;
    if (timer_create(CLOCK_MONOTONIC, &ev, &g_timer) != 0) return;
    g_timer_thread = self;
  }
  itimerspec period{};
  period.it_value.tv_nsec = kTickNanoseconds;
  period.it_interval.tv_nsec = kTickNanoseconds;
  timer_settime(g_timer, 0, &period, nullptr);
}

void disarm_timer() {
  if (g_timer_thread == 0) return;
  itimerspec off{};
  timer_settime(g_timer, 0, &off, nullptr);
}

#else

// Elsewhere the budget has no clock yet; the profiler still keeps compiled code interruptible.
void arm_timer() {}
void disarm_timer() {}

#endif

void profile(lua_State* L) {
  if (g_profiled == L) return;
  if (g_profiled) luaJIT_profile_stop(g_profiled);
  g_profiled = L;
  luaJIT_profile_start(L, "l", on_profile, nullptr);
  // Traces recorded before the profiler ran have no checks.
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
  arm_timer();
}

}  // namespace

void attach(lua_State* L) {
  profile(L);
  lua_getglobal(L, "xpcall");
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, w_xpcall, 1);
    lua_setglobal(L, "xpcall");
  } else {
    lua_pop(L, 1);
  }
}

void detach(lua_State* L) {
  if (g_watched.load() == L) {
    g_deadline.store(0);
    g_watched.store(nullptr);
  }
  if (g_profiled != L) return;
  luaJIT_profile_stop(L);
  g_profiled = nullptr;
  disarm_timer();
}

void begin_call(lua_State* L, double seconds) {
  if (seconds <= 0) return;
  // A call into a second VM from inside a watched one leaves the outer watch in place.
  if (g_deadline.load(std::memory_order_relaxed) != 0) return;
  profile(L);
  g_seconds = seconds;
  g_watched.store(L, std::memory_order_relaxed);
  g_deadline.store(now_ns() + static_cast<int64_t>(seconds * 1e9), std::memory_order_relaxed);
}

void end_call(lua_State* L) {
  if (g_watched.load(std::memory_order_relaxed) != L) return;
  // The deadline goes first: a tick after it installs nothing.
  g_deadline.store(0, std::memory_order_relaxed);
  if (g_hooked.exchange(false, std::memory_order_relaxed)) lua_sethook(L, nullptr, 0, 0);
}

}  // namespace budget
}  // namespace sprout::lua
