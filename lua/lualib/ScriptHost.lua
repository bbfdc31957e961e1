-- The binding's Lua-side library: the frame events the host's looper drives, and the helpers the
-- game scripts share. The host runs it once, after the Lua bundles are registered and before
-- Comm/Main.lua.
--
--   UpdateBeat(deltaTime, unscaledDeltaTime)   every frame
--   CoUpdateBeat()                             every frame, after UpdateBeat
--   LateUpdateBeat()                           every frame, after all updates
--   FixedUpdateBeat(fixedDeltaTime)            every physics step
--
-- Subscribe with UpdateBeat:Add(fn[, obj]) and leave with UpdateBeat:Remove(fn[, obj]).

event = require("System.event")
require("Misc.functions")
Mathf = require("Math.Mathf")

UpdateBeat = event("UpdateBeat")
CoUpdateBeat = event("CoUpdateBeat")
LateUpdateBeat = event("LateUpdateBeat")
FixedUpdateBeat = event("FixedUpdateBeat")

ScriptHost = ScriptHost or {}

function ScriptHost.Update(deltaTime, unscaledDeltaTime)
  UpdateBeat(deltaTime, unscaledDeltaTime)
  CoUpdateBeat()
end

function ScriptHost.LateUpdate()
  LateUpdateBeat()
end

function ScriptHost.FixedUpdate(fixedDeltaTime)
  FixedUpdateBeat(fixedDeltaTime)
end

return ScriptHost
