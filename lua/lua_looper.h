// LuaLooper: forwards the frame to the Lua side's events. Each frame it calls
// ScriptHost.Update(deltaTime, unscaledDeltaTime); after the frame's updates
// ScriptHost.LateUpdate() and then a collection step, so that handles scripts dropped release
// what they shared; each physics step ScriptHost.FixedUpdate(fixedDeltaTime). The Lua-side
// library (lua/lualib/ScriptHost.lua) turns these into the UpdateBeat, LateUpdateBeat and
// FixedUpdateBeat events. A Lua error is logged as an exception; the next frame goes on.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_state.h"

namespace sprout {

class LuaLooper : public engine::Component {
 public:
  const char* type_name() const override { return "LuaLooper"; }

  // Takes the VM and looks up the Lua side's entry points; a VM without them makes the looper
  // do nothing but the collection step.
  void set_state(const std::shared_ptr<lua::LuaState>& state);
  // Stops forwarding (the host is closing).
  void release();

  void update() override;
  void late_update() override;
  void fixed_update() override;

 private:
  std::weak_ptr<lua::LuaState> state_;
  lua::LuaFunction update_;
  lua::LuaFunction late_update_;
  lua::LuaFunction fixed_update_;
};

}  // namespace sprout
