// The frame calls into the Lua side, looked up once when the host hands over its VM.
#include "lua/lua_looper.h"

#include "engine/core/engine.h"
#include "lua/binding/lua_lookup.h"

namespace sprout {
namespace {

// A successful lookup leaves the function on top of the stack; the reference is taken from there
// and the pop restores the balance. Any other result yields an empty function, and no error is
// reported.
lua::LuaFunction entry(lua::LuaState& s, const char* name, const char* context) {
  lua::LuaFunction f;
  if (lua::find_function(s, name, nullptr) == lua::Lookup::Found) {
    f = lua::LuaFunction::from_stack(s.L(), -1);
    lua_pop(s.L(), 1);
    f.set_context(context);
  }
  return f;
}

}  // namespace

void LuaLooper::set_state(const std::shared_ptr<lua::LuaState>& state) {
  state_ = state;
  update_ = entry(*state, "ScriptHost.Update", "LuaLooper.Update");
  late_update_ = entry(*state, "ScriptHost.LateUpdate", "LuaLooper.LateUpdate");
  fixed_update_ = entry(*state, "ScriptHost.FixedUpdate", "LuaLooper.FixedUpdate");
}

// LuaManager::Close calls this before it closes the VM, so the function references are dropped
// while the VM is still open.
void LuaLooper::release() {
  state_.reset();
  update_ = {};
  late_update_ = {};
  fixed_update_ = {};
}

void LuaLooper::update() {
  const engine::Time& t = engine::time();
  update_.call(t.delta_time, t.unscaled_delta_time);
}

void LuaLooper::late_update() {
  late_update_.call();
  // Locked only after the call: if the script closed the host, release() has emptied state_ and
  // the step is skipped.
  if (auto s = state_.lock()) s->step_collect();
}

void LuaLooper::fixed_update() { fixed_update_.call(engine::time().fixed_delta_time); }

}  // namespace sprout
