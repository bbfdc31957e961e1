-- The puzzle's entry script. The hub opens the puzzle through the loading page; this Main runs
-- in the fresh Lua host that the loading canvas starts. It plays a round, then takes the child
-- back to the hub the same way.
local Game = require("Puzzle.Game")

local ROUND_SECONDS = 2

local function say(text)
  Debug.Log("Puzzle>> " .. text)
end

function Main()
  say("running in a fresh Lua host (the stage before: " .. LuaManager.PreviousApp() .. ")")
  Game.Start(1)
  -- A star for playing: a rewarded ad, or the cross-promotion when none is ready.
  local asked = PluginManager.Instance:ShowRewardAdOrShowCrossIfRewardNotReady(function(item, amount, skipped)
    say("reward paid: " .. amount .. " " .. item .. (skipped and " (skipped)" or ""))
  end)
  say("rewarded ad asked for: " .. tostring(asked))
  StartCoroutine(function()
    WaitForSeconds(ROUND_SECONDS)
    say("round over, back to the hub")
    -- The canvas that brought us here goes with the stage.
    local canvas = GameObject.Find("[MainAppLoading]")
    if canvas then Object.Destroy(canvas) end
    LuaManager.SetNextApp("mainapp")
    SceneManager.LoadScene("Loading")
  end)
end

function OnLevelWasLoaded(name)
  say("scene loaded: " .. name)
end
