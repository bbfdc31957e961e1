// The Lua host: start-up order, the main script and Main, the frame events, scene loads,
// CallFunction, closing and starting again.
#include <string>

#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "lua/lua_looper.h"
#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

class LuaManagerTest : public LuaHostTest {
 protected:
  LuaManagerTest() {
    scripts_["Comm/Main.lua"] = R"(
      trace = {}
      function note(s) trace[#trace + 1] = s end
      note(ScriptHost and "library first" or "no library")
      function Main() note("Main") end
    )";
  }
  std::string trace() { return eval("table.concat(trace, ',')"); }
};

// Start-up runs the Lua-side library, then the main script, then Main; the host becomes the live
// persistent "[LuaManager]" and survives a scene change.
TEST_F(LuaManagerTest, StartsLibraryThenMainScriptThenMain) {
  write_bundles();
  EXPECT_FALSE(LuaManager::IsInited());
  LuaManager* host = LuaManager::Instance();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(LuaManager::IsInited());
  EXPECT_EQ(LuaManager::Instance(), host);
  EXPECT_EQ(host->game_object().name(), "[LuaManager]");
  EXPECT_EQ(trace(), "library first,Main");
  EXPECT_EQ(eval("require('cjson').encode({1})"), "[1]");
  ASSERT_NE(host->looper(), nullptr);
  engine().scenes().add_scene("Next", {});
  engine().scenes().load_scene("Next");
  run_frames(2);
  EXPECT_EQ(LuaManager::Live(), host);
}

// A second host object destroys itself at creation; the live one keeps running untouched.
TEST_F(LuaManagerTest, SecondHostDestroysItself) {
  write_bundles();
  LuaManager* host = LuaManager::Instance();
  auto* other = engine::GameObject::create("Another");
  other->add_component<LuaManager>();
  run_frames(1);
  EXPECT_EQ(engine::GameObject::find("Another"), nullptr);
  EXPECT_EQ(LuaManager::Live(), host);
  EXPECT_EQ(trace(), "library first,Main");
}

// The looper drives the Lua side's frame events with the frame's times; an error in a handler
// is logged and the next frame is forwarded again.
TEST_F(LuaManagerTest, FrameEventsReachLua) {
  scripts_["Comm/Main.lua"] += R"(
    updates, lates, fixeds, dt, fdt = 0, 0, 0, 0, 0
    UpdateBeat:Add(function(d, u) updates = updates + 1; dt = d end)
    LateUpdateBeat:Add(function() lates = lates + 1 end)
    FixedUpdateBeat:Add(function(f) fixeds = fixeds + 1; fdt = f end)
    local obj = {hits = 0}
    function obj:tick() self.hits = self.hits + 1; if self.hits == 2 then error("tick failed") end end
    UpdateBeat:Add(obj.tick, obj)
    ticker = obj
  )";
  write_bundles();
  LuaManager::Instance();
  run_frames(10);
  EXPECT_EQ(eval("updates"), "10");
  EXPECT_EQ(eval("lates"), "10");
  EXPECT_EQ(eval("ticker.hits"), "10");
  EXPECT_NE(eval("fixeds"), "0");
  EXPECT_EQ(eval("fdt"), "0.02");
  EXPECT_EQ(eval("math.abs(dt - 1/60) < 1e-9"), "true");
  int i = log_->find("tick failed");
  ASSERT_GE(i, 0);
  EXPECT_NE(log_->entries()[i].message.find("LuaLooper.Update"), std::string::npos);
  EXPECT_NE(log_->entries()[i].stack.find("stack traceback"), std::string::npos);
}

// An error in the main script, or in Main, ends the start-up there: the host is live with its
// VM, but frames and scene loads no longer reach Lua. Neither takes the process down.
TEST_F(LuaManagerTest, ErrorsInMainEndTheStartUp) {
  for (const char* failing : {"error('main script broke')", "function Main() error('Main broke') end"}) {
    SCOPED_TRACE(failing);
    restart_engine();
    scripts_["Comm/Main.lua"] = std::string(R"(
      function OnLevelWasLoaded(name) loaded = name end
      ticks = 0
      UpdateBeat:Add(function() ticks = ticks + 1 end)
    )") + failing;
    write_bundles();
    LuaManager* host = LuaManager::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(LuaManager::IsInited());
    EXPECT_TRUE(host->running());
    EXPECT_EQ(host->looper(), nullptr);
    EXPECT_TRUE(log_->contains("broke"));
    engine().scenes().add_scene("Level", {});
    engine().scenes().load_scene("Level");
    run_frames(3);
    EXPECT_EQ(eval("ticks"), "0");
    EXPECT_EQ(global("loaded"), "(nil)");
  }
}

// A main script without Main is logged and the start-up goes on.
TEST_F(LuaManagerTest, MissingMainIsLogged) {
  scripts_["Comm/Main.lua"] = "ticks = 0; UpdateBeat:Add(function() ticks = ticks + 1 end)";
  write_bundles();
  LuaManager::Instance();
  EXPECT_TRUE(log_->contains("Lua function Main not exists"));
  run_frames(2);
  EXPECT_EQ(eval("ticks"), "2");
}

// OnLevelWasLoaded gets the name of each scene loaded in single mode, never of additive ones; an
// error in it is logged and the host stays running.
TEST_F(LuaManagerTest, SceneLoadsReachOnLevelWasLoaded) {
  scripts_["Comm/Main.lua"] += R"(
    function OnLevelWasLoaded(name)
      note("loaded " .. name)
      if name == "Bad" then error("level handler broke") end
    end
  )";
  write_bundles();
  LuaManager::Instance();
  auto& scenes = engine().scenes();
  scenes.add_scene("Menu", {});
  scenes.add_scene("Overlay", {});
  scenes.add_scene("Bad", {});
  scenes.load_scene("Menu");
  run_frames(1);
  scenes.load_scene("Overlay", engine::LoadSceneMode::Additive);
  run_frames(1);
  scenes.load_scene("Bad");
  run_frames(1);
  EXPECT_EQ(trace(), "library first,Main,loaded Menu,loaded Bad");
  EXPECT_TRUE(log_->contains("level handler broke"));
  EXPECT_TRUE(LuaManager::Live()->running());
}

// CallFunction walks dotted names from the globals and reads the last segment raw (an
// inherited function is not seen); it returns every result; a miss is logged and skipped; a
// non-function is an error. From a script, errors propagate to the caller.
TEST_F(LuaManagerTest, CallFunction) {
  scripts_["Comm/Main.lua"] += R"(
    Game = {Panel = {}}
    function Game.Panel.Sum(a, b) return a + b, "sum" end
    Base = {Hidden = function() return 1 end}
    Derived = setmetatable({}, {__index = Base})
    NotAFunction = {Value = 3}
    function Fails() error("called and failed") end
  )";
  write_bundles();
  LuaManager* host = LuaManager::Instance();
  auto r = host->CallFunction("Game.Panel.Sum", 2, 3);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(std::get<double>((*r)[0]), 5);
  EXPECT_EQ(std::get<std::string>((*r)[1]), "sum");
  EXPECT_FALSE(host->CallFunction("Derived.Hidden"));
  EXPECT_TRUE(log_->contains("Lua function Derived.Hidden not exists"));
  EXPECT_FALSE(host->CallFunction("No.Such.Thing"));
  EXPECT_TRUE(log_->contains("Lua function No.Such.Thing not exists"));
  lua::LuaError error;
  EXPECT_FALSE(host->CallFunctionWithError("NotAFunction.Value", &error));
  EXPECT_NE(error.message.find("Lua function NotAFunction.Value is not a function (a number value)"),
            std::string::npos)
      << error.message;
  EXPECT_FALSE(host->CallFunctionWithError("Fails", &error));
  EXPECT_NE(error.message.find("called and failed"), std::string::npos);
  EXPECT_EQ(eval("select('#', LuaManager.Instance():CallFunction('Game.Panel.Sum', 1, 1))"), "2");
  EXPECT_EQ(eval("select(2, pcall(LuaManager.Instance().CallFunction, LuaManager.Instance(), 'Fails'))"
                 ":find('called and failed') ~= nil"),
            "true");
}

// Script loading from scripts: DoFile runs every time, RequireFile once; missing files give the
// messages listing where they were looked for.
TEST_F(LuaManagerTest, LoadingFromScripts) {
  // Only the eight Lua bundles are read, so content lives in their folders.
  scripts_["Comm/Counter.lua"] = "counter = (counter or 0) + 1; return {n = counter}";
  write_bundles();
  LuaManager* host = LuaManager::Instance();
  EXPECT_TRUE(host->DoFile("Comm/Counter.lua"));
  EXPECT_TRUE(host->DoFile("Comm/Counter"));
  auto m = host->RequireFile("Comm.Counter");
  ASSERT_TRUE(m && m->is_table());
  host->RequireFile("Comm.Counter");
  EXPECT_EQ(eval("counter"), "3");
  EXPECT_EQ(eval("LuaManager.Instance():RequireFile('Comm.Counter').n"), "3");
  EXPECT_EQ(eval("LuaManager.Instance():DoFile('Comm/Counter').n"), "4");
  EXPECT_EQ(eval("LuaManager.Instance():DoLuaString('return 6 * 7')"), "42");
  std::string dp = DataPath();
  std::string err = eval("select(2, pcall(require, 'Game.Nope'))");
  EXPECT_NE(err.find("module 'Game.Nope' not found:"), std::string::npos) << err;
  EXPECT_NE(err.find("\n\tno file '" + dp + "lua/Game/Nope.lua'\n\tno file 'Nope.lua' in lua_Game.bundle"),
            std::string::npos)
      << err;
  err = eval("select(2, pcall(LuaManager.Instance().DoFile, LuaManager.Instance(), 'Comm/Nope.lua'))");
  EXPECT_NE(err.find("cannot open Comm/Nope.lua: No such file or directory\n\tno file '" + dp +
                     "lua/Comm/Nope.lua'\n\tno file 'Nope.lua' in lua_Comm.bundle"),
            std::string::npos)
      << err;
}

// Close tears the host down; the next Instance() starts a fresh host that reads the bundles
// from disk again. References into the old VM do nothing.
TEST_F(LuaManagerTest, CloseAndStartAgain) {
  scripts_["Comm/Main.lua"] += "function Main() note('first') end";
  write_bundles();
  LuaManager* first = LuaManager::Instance();
  auto old = first->LuaShared();
  auto held = first->RequireFile("Comm.Main");
  first->Close();
  EXPECT_FALSE(LuaManager::IsInited());
  EXPECT_EQ(first->Lua(), nullptr);
  EXPECT_EQ(first->loader(), nullptr);
  EXPECT_FALSE(old->is_open());
  EXPECT_FALSE(held && held->valid());
  first->game_object().destroy();
  scripts_["Comm/Main.lua"] = "trace = {}; function Main() trace[1] = 'second' end";
  write_bundles();
  run_frames(1);
  LuaManager* second = LuaManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->Lua(), old.get());
  EXPECT_EQ(trace(), "second");
}

// Catches: a host that runs the hub's scripts for a sub-app's stage (or the other way round),
// a sub-app's module that cannot be required, a sub-app bundle that replaces one of the hub's
// own, and an app name from a script that could lead the host out of the content folders.
TEST_F(LuaManagerTest, EachStageRunsItsAppsScripts) {
  write_bundles();
  write_bundle(assets_dir_, "puzzle/lua/lua_puzzle.bundle",
               {{"Main.lua.bytes", "local Rules = require('Puzzle.Rules') function Main() trace = {'puzzle ' .. Rules.name} end"},
                {"Rules.lua.bytes", "return {name = 'rules'}"}});
  write_bundle(assets_dir_, "puzzle/lua/lua_comm.bundle", {{"Main.lua.bytes", "error('the hub was replaced')"}});

  LuaManager* hub = LuaManager::Instance();
  EXPECT_EQ(hub->App(), "mainapp");
  EXPECT_EQ(LuaManager::PreviousApp(), "");
  EXPECT_EQ(trace(), "library first,Main");
  hub->Close();
  hub->game_object().destroy();
  run_frames(1);

  ASSERT_TRUE(LuaManager::SetNextApp("puzzle"));
  LuaManager* puzzle = LuaManager::Instance();
  EXPECT_EQ(puzzle->App(), "puzzle");
  EXPECT_EQ(LuaManager::PreviousApp(), "mainapp");
  EXPECT_EQ(eval("ScriptHost ~= nil"), "true");  // the hub's library is there for the sub-app too
  EXPECT_EQ(trace(), "puzzle rules");
  EXPECT_TRUE(log_->contains("puzzle/lua/lua_comm.bundle is left out"));
  EXPECT_EQ(eval("pcall(require, 'Comm.Main')"), "true");

  for (const std::string bad : {"", "..", "../mainapp", "puzzle/lua", "puz zle", "a\\b", "x\n"}) {
    SCOPED_TRACE(bad);
    log_->clear();
    EXPECT_FALSE(LuaManager::SetNextApp(bad));
    EXPECT_EQ(LuaManager::NextApp(), "puzzle");
    EXPECT_TRUE(log_->contains("LuaManager>>not an app name"));
  }
}

// A script may close its own host (from a frame event or a coroutine); the VM goes once the
// call returns and nothing runs into it afterwards.
TEST_F(LuaManagerTest, ScriptClosesItsOwnHost) {
  scripts_["Comm/Main.lua"] += R"(
    UpdateBeat:Add(function() if Time.frameCount == 3 then LuaManager.Instance():Close() end end)
    StartCoroutine(function() while true do Yield() end end)
  )";
  write_bundles();
  LuaManager* host = LuaManager::Instance();
  run_frames(5);
  EXPECT_FALSE(LuaManager::IsInited());
  EXPECT_EQ(host->Lua(), nullptr);
  run_frames(2);
}

// Coroutine waits are tasks of the host's object, and LuaGC runs a full collection.
TEST_F(LuaManagerTest, CoroutinesAndCollection) {
  scripts_["Comm/Main.lua"] += R"(
    StartCoroutine(function() WaitForSeconds(0.05); note("waited") end)
  )";
  write_bundles();
  LuaManager* host = LuaManager::Instance();
  run_frames(10);
  EXPECT_EQ(trace(), "library first,Main,waited");
  EXPECT_EQ(eval("collectgarbage('count') > 0"), "true");
  host->LuaGC();
  EXPECT_EQ(eval("LuaManager.Instance():Lua():LiveRefs() >= 0"), "true");
}

}  // namespace
}  // namespace sprout::test
