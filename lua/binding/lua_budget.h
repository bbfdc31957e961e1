// Limits on downloaded scripts: how long one call from C++ into Lua may run, and how much memory
// the VM may hold.
//
// The time budget is wall time per outermost call (Main, a lifecycle callback, an update event,
// a coroutine resume, a delegate). Past it the call is stopped with a Lua error that names the
// script and the budget; the caller logs it and the frame goes on. How it is enforced, also in
// code the JIT has compiled, is described in docs/lua-binding.md and at the top of the .cpp.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace sprout::lua {

struct ScriptLimits {
  double call_budget_seconds = 5.0;              // 0 or less: no budget
  size_t memory_limit_bytes = size_t{512} << 20;  // 0: no cap
};

// The limits a VM takes when it opens (LuaStateOptions copies them). Main thread only.
ScriptLimits& script_limits();

// The budget's machinery, driven by LuaState.
namespace budget {

// A VM opens (after its libraries, before any code runs in it) / closes (before lua_close).
void attach(lua_State* L);
void detach(lua_State* L);
// The outermost call into the VM starts / has returned.
void begin_call(lua_State* L, double seconds);
void end_call(lua_State* L);

}  // namespace budget
}  // namespace sprout::lua
