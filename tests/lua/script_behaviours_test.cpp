// LuaBehaviour and LuaComponent: naming rules, loading, lifecycle forwarding, the instance
// lookup Get, and what happens once the host is closed.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/bundle/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "lua/assets_ref.h"
#include "lua/lua_behaviour.h"
#include "lua/lua_component.h"
#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

class ScriptBehaviourTest : public LuaHostTest {
 protected:
  ScriptBehaviourTest() {
    scripts_["Comm/Main.lua"] = R"(
      trace = {}
      function note(s) trace[#trace + 1] = s end
      function Main() note("main") end
    )";
  }
  std::string trace() { return eval("table.concat(trace, ',')"); }
  void start_host() {
    write_bundles();
    LuaManager::Instance();
  }
};

// Table scripts: _name is the file part of luaPath; Awake gets the object and the assets; the
// lifecycle follows the component; a behaviour in a scene with no host starts the host first.
TEST_F(ScriptBehaviourTest, TableScriptLifecycle) {
  scripts_["Comm/Panel.lua"] = R"(
    note("load")
    Panel = {}
    function Panel.Awake(go, assets) note("Awake " .. go.name .. " " .. assets.values[1]) end
    function Panel.OnEnable() note("OnEnable") end
    function Panel.Start() note("Start") end
    function Panel.OnDisable() note("OnDisable") end
    function Panel.OnDestroy() note("OnDestroy") end
    function Panel.Ping() note("Ping") end
    function Panel.OnCSCall(s) note("CS " .. s) end
  )";
  write_bundles();
  auto assets = std::make_shared<AssetsRef>();
  assets->values = {"hello"};
  auto* go = engine::GameObject::create("Thing");
  auto* b = go->add_component<LuaBehaviour>("Comm/Panel", true, assets);
  EXPECT_EQ(b->script_name(), "Panel");
  run_frames(1);
  b->CallLuaFun("Ping");
  b->CSCallLuaFun("text");
  go->set_active(false);
  go->set_active(true);
  go->destroy();
  run_frames(1);
  EXPECT_EQ(trace(),
            "main,load,Awake Thing hello,OnEnable,Start,Ping,CS text,OnDisable,OnEnable,OnDisable,OnDestroy");
}

// Content places behaviours in prefabs with their path and prepared references; catches a
// behaviour the prefab loader skips as unknown, an assetsRef that arrives empty, and references
// that point into the document instead of the instance.
TEST_F(ScriptBehaviourTest, PrefabsPlaceBehavioursWithTheirAssets) {
  scripts_["Comm/Panel.lua"] = R"(
    Panel = {}
    function Panel.Awake(go, assets)
      note(go.name .. " " .. table.concat(assets.values, "+") .. " " .. assets.gameObjects[1].name .. " " ..
           tostring(assets.gameObjects[1].transform.parent == go.transform) .. " " .. #assets.luaComps)
    end
  )";
  scripts_["Comm/Item.lua"] = R"(
    local Item = {}
    Item.__index = Item
    function Item.New() return setmetatable({}, Item) end
    function Item:Awake() note("item") end
    return Item
  )";
  start_host();
  std::string error;
  auto prefab = engine::Prefab::parse(R"({"format": "sprout-prefab", "version": 1, "objects": [{"name": "Board",
      "components": [
        {"type": "LuaBehaviour", "fields": {"luaPath": "Comm/Panel", "assetsRef": {
            "values": ["a", "b"], "gameObjects": [{"ref": "Board/Slot"}], "luaComps": [{"ref": "Board/Slot"}]}}}],
      "children": [{"name": "Slot", "components": [{"type": "LuaComponent", "fields": {"luaPath": "Comm/Item"}}]}]}]})",
                                      "board", &error);
  ASSERT_TRUE(prefab) << error;
  engine::GameObject* board = prefab->instantiate();
  ASSERT_TRUE(board);
  auto* b = board->get_component<LuaBehaviour>();
  ASSERT_TRUE(b && b->assetsRef);
  EXPECT_EQ(b->luaPath, "Comm/Panel");
  EXPECT_EQ(trace(), "main,Board a+b Slot true 1,item");
}

// Table scripts are looked up raw and afresh: a function inherited through a metatable is not
// called (and is logged as missing); one added later is found; an error is logged with its
// traceback and the next event still runs.
TEST_F(ScriptBehaviourTest, TableScriptLookups) {
  scripts_["Comm/Inherits.lua"] = R"(
    Inherits = setmetatable({}, {__index = {Awake = function() note("inherited Awake") end}})
    function Inherits.Start() error("Start failed") end
  )";
  start_host();
  auto* go = engine::GameObject::create("X");
  auto* b = go->add_component<LuaBehaviour>("Comm/Inherits");
  EXPECT_EQ(b->script_name(), "Inherits");
  // Either separator ends the folder part of the name.
  EXPECT_EQ(LuaBehaviour::FileName("Game\\UI\\Panel"), "Panel");
  EXPECT_EQ(LuaBehaviour::FileName("Game/UI\\Panel.lua"), "Panel.lua");
  EXPECT_EQ(LuaBehaviour::FileName("Panel"), "Panel");
  EXPECT_TRUE(log_->contains("Lua function Inherits.Awake not exists"));
  EXPECT_TRUE(log_->contains("Lua function Inherits.OnEnable not exists"));
  run_frames(1);
  EXPECT_TRUE(log_->contains("Start failed"));
  eval("(function() Inherits.Later = function() note('later') end end)()");
  b->CallLuaFun("Later");
  EXPECT_EQ(trace(), "main,later");
}

// useRequireLua loads a script once however many behaviours use it; without it every behaviour
// runs the file again. An empty luaPath leaves the behaviour inert.
TEST_F(ScriptBehaviourTest, RequireOnceOrRunEachTime) {
  scripts_["Comm/Once.lua"] = "note('once loaded'); Once = {}";
  scripts_["Comm/Every.lua"] = "note('every loaded'); Every = {}";
  start_host();
  auto* go = engine::GameObject::create("X");
  go->add_component<LuaBehaviour>("Comm/Once");
  go->add_component<LuaBehaviour>("Comm/Once");
  go->add_component<LuaBehaviour>("Comm/Every", false);
  go->add_component<LuaBehaviour>("Comm/Every", false);
  size_t lines = log_->entries().size();
  auto* inert = go->add_component<LuaBehaviour>();
  run_frames(1);
  EXPECT_EQ(inert->script_name(), "");
  EXPECT_EQ(trace(), "main,once loaded,every loaded,every loaded");
  go->destroy();
  run_frames(1);
  // The inert one logged nothing of its own (the others log their missing functions).
  for (size_t i = lines; i < log_->entries().size(); ++i) {
    EXPECT_EQ(log_->entries()[i].message.find("Lua function ."), std::string::npos);
  }
}

// A behaviour created before any host exists starts the host, so the main script and Main
// run before the behaviour's own script.
TEST_F(ScriptBehaviourTest, BehaviourStartsTheHost) {
  scripts_["Comm/First.lua"] = "First = {Awake = function() note('first awake') end}";
  write_bundles();
  EXPECT_FALSE(LuaManager::IsInited());
  engine::GameObject::create("Early")->add_component<LuaBehaviour>("Comm/First");
  EXPECT_TRUE(LuaManager::IsInited());
  EXPECT_EQ(trace(), "main,first awake");
}

// Class scripts: New makes the instance, methods are called with it first and may come from
// its metatable; missing lifecycle methods are skipped silently; focus and pause reach it.
TEST_F(ScriptBehaviourTest, ClassScriptLifecycle) {
  scripts_["Comm/Door.lua"] = R"(
    local Base = {}
    Base.__index = Base
    function Base:Awake(go, assets) self.go = go; note("Awake " .. go.name .. " " .. tostring(assets)) end
    function Base:Start() note("Start " .. self.kind) end
    local Door = setmetatable({}, {__index = Base})
    Door.__index = Door
    function Door.New() return setmetatable({kind = "door"}, Door) end
    function Door:OnApplicationFocus(f) note("focus " .. tostring(f)) end
    function Door:OnApplicationPause(p) note("pause " .. tostring(p)) end
    function Door:OnDestroy() note("OnDestroy " .. self.kind) end
    return Door
  )";
  start_host();
  auto* go = engine::GameObject::create("Gate");
  auto* c = go->add_component<LuaComponent>("Comm/Door");
  EXPECT_TRUE(c->luaTable().is_table());
  run_frames(1);
  engine().set_focus(false);
  engine().set_pause(true);
  size_t lines = log_->entries().size();
  go->set_active(false);  // no OnDisable: skipped without a word
  EXPECT_EQ(log_->entries().size(), lines);
  go->set_active(true);
  int refs = LuaManager::Live()->Lua()->live_refs();
  go->destroy();
  run_frames(1);
  EXPECT_EQ(trace(), "main,Awake Gate nil,Start door,focus false,pause true,OnDestroy door");
  EXPECT_EQ(LuaManager::Live()->Lua()->live_refs(), refs - 1);  // the instance was released
}

// Without New, or with a New that returns nothing, there is no instance and every event is
// skipped; loading with DoFile takes the global table named after the script, and a missing
// one is logged.
TEST_F(ScriptBehaviourTest, ClassScriptsWithoutInstance) {
  scripts_["Comm/NoNew.lua"] = "return {Awake = function() note('NoNew awake') end}";
  scripts_["Comm/Empty.lua"] = "return {New = function() end, Awake = function() note('Empty awake') end}";
  scripts_["Comm/Global.lua"] = R"(
    Global = {New = function() return setmetatable({}, {__index = Global}) end}
    function Global:Awake() note("Global awake") end
  )";
  scripts_["Comm/Nameless.lua"] = "note('nameless ran')";
  start_host();
  auto* go = engine::GameObject::create("X");
  auto* none = go->add_component<LuaComponent>("Comm/NoNew");
  auto* empty = go->add_component<LuaComponent>("Comm/Empty");
  auto* global = go->add_component<LuaComponent>("Comm/Global", false);
  go->add_component<LuaComponent>("Comm/Nameless", false);
  EXPECT_FALSE(none->luaTable().valid());
  EXPECT_FALSE(empty->luaTable().valid());
  EXPECT_TRUE(global->luaTable().is_table());
  none->CallLuaFun("Awake");
  EXPECT_TRUE(log_->contains("Lua table Nameless not exists"));
  EXPECT_EQ(trace(), "main,Global awake,nameless ran");
}

// CallLuaFun and CSCallLuaFun name the script and the method they could not find; an error in
// a method is logged and the component keeps forwarding.
TEST_F(ScriptBehaviourTest, ClassScriptCallsAndErrors) {
  scripts_["Comm/Talker.lua"] = R"(
    local Talker = {}
    Talker.__index = Talker
    function Talker.New() return setmetatable({n = 0}, Talker) end
    function Talker:Say() self.n = self.n + 1; if self.n == 1 then error("first say fails") end; note("say " .. self.n) end
    return Talker
  )";
  start_host();
  auto* c = engine::GameObject::create("X")->add_component<LuaComponent>("Comm/Talker");
  c->CallLuaFun("Say");
  c->CallLuaFun("Say");
  c->CallLuaFun("Shout");
  c->CSCallLuaFun("hi");
  EXPECT_TRUE(log_->contains("first say fails"));
  EXPECT_TRUE(log_->contains("Comm/Talker.lua中不能找到Shout方法"));
  EXPECT_TRUE(log_->contains("Comm/Talker.lua中不能找到OnCSCall方法"));
  EXPECT_EQ(trace(), "main,say 2");
}

// Get finds the instance of the first component (in component order) whose instance has the
// given class as metatable, passing over components without one.
TEST_F(ScriptBehaviourTest, GetFindsTheFirstInstanceOfAClass) {
  scripts_["Comm/Kind.lua"] = R"(
    local Kind = {}
    Kind.__index = Kind
    local count = 0
    function Kind.New() count = count + 1; return setmetatable({id = count}, Kind) end
    return Kind
  )";
  scripts_["Comm/Other.lua"] = "local O = {}; O.__index = O; function O.New() return setmetatable({}, O) end; return O";
  start_host();
  auto* go = engine::GameObject::create("Holder");
  go->add_component<LuaComponent>("Comm/Other");
  go->add_component<LuaComponent>();
  go->add_component<LuaComponent>("Comm/Kind");
  go->add_component<LuaComponent>("Comm/Kind");
  EXPECT_EQ(eval("LuaComponent.Get(GameObject.Find('Holder'), require('Comm.Kind')).id"), "1");
  EXPECT_EQ(eval("LuaComponent.Get(GameObject.Find('Holder'), {})"), "nil");
  EXPECT_EQ(eval("GameObject.Find('Holder'):GetComponents(LuaComponent)[3].luaTable.id"), "1");
}

// Scripts add behaviours with their path already set, and read and write their fields.
TEST_F(ScriptBehaviourTest, ScriptsAddBehaviours) {
  scripts_["Comm/Added.lua"] = R"(
    local Added = {}
    Added.__index = Added
    function Added.New() return setmetatable({}, Added) end
    function Added:Awake(go, assets) note("added to " .. go.name) end
    return Added
  )";
  start_host();
  eval(R"((function()
    local go = GameObject.New("Made")
    local c = LuaComponent.Add(go, "Comm/Added")
    note(c.luaPath .. " " .. tostring(c.useRequireLua) .. " " .. c.scriptName)
    local refs = AssetsRef.New()
    refs.values = {"a", "b"}
    refs.gameObjects = {go}
    c.assetsRef = refs
    note(#c.assetsRef.values .. " " .. c.assetsRef.gameObjects[1].name)
  end)())");
  EXPECT_EQ(trace(), "main,added to Made,Comm/Added true Added,2 Made");
  auto* made = engine::GameObject::find("Made");
  ASSERT_NE(made, nullptr);
  auto* c = made->get_component<LuaComponent>();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->assetsRef);
  EXPECT_EQ(c->assetsRef->values, (std::vector<std::string>{"a", "b"}));
}

// Once the host is closed, behaviours call nothing: not on disable, destroy, focus or calls.
TEST_F(ScriptBehaviourTest, NothingIsCalledAfterTheHostCloses) {
  scripts_["Comm/Late.lua"] = R"(
    Late = {OnDisable = function() note("late disable") end, OnDestroy = function() note("late destroy") end}
  )";
  scripts_["Comm/LateClass.lua"] = R"(
    local C = {}
    C.__index = C
    function C.New() return setmetatable({}, C) end
    function C:OnDestroy() note("class destroy") end
    function C:OnApplicationFocus() note("class focus") end
    return C
  )";
  start_host();
  auto* go = engine::GameObject::create("X");
  auto* b = go->add_component<LuaBehaviour>("Comm/Late");
  auto* c = go->add_component<LuaComponent>("Comm/LateClass");
  LuaManager* host = LuaManager::Live();
  auto vm = host->LuaShared();
  host->Close();
  host->game_object().destroy();
  engine().set_focus(false);
  b->CallLuaFun("OnDisable");
  c->CallLuaFun("OnDestroy");
  go->destroy();
  run_frames(1);
  EXPECT_FALSE(vm->is_open());
  EXPECT_FALSE(LuaManager::IsInited());
  EXPECT_EQ(log_->find("late"), -1);
  EXPECT_EQ(log_->find("class"), -1);
}

}  // namespace
}  // namespace sprout::test
