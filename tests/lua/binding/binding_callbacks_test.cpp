// Lua functions held by C++: LuaFunction, callback fields and engine events; what happens to
// them when the VM closes; and that no registry reference is left behind.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_thunk.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

class Bell : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "Bell"; }
  sprout::engine::Event<int, std::string> OnRing;
  std::function<void(int)> OnDone;
};

}  // namespace

SPROUT_LUA_BINDER(TestBell) {
  using namespace sprout::lua;
  b.cls<Bell, sprout::engine::Component>("Bell")
      .event("OnRing", event_get<&Bell::OnRing>, event_set<&Bell::OnRing>)
      .property("OnDone", callback_get<&Bell::OnDone>, callback_set<&Bell::OnDone>);
}

namespace sprout::test {
namespace {

class BindingCallbackTest : public LuaTest {
 protected:
  BindingCallbackTest() {
    bell_ = engine::GameObject::create("Bell")->add_component<Bell>();
    run("bell = GameObject.Find('Bell'):GetComponent(Bell); log = {}");
  }
  std::string log() { return string("table.concat(log, ',')"); }
  Bell* bell_;
};

// Several functions subscribe to one event, each gets the event's arguments, and each can be
// unsubscribed again (by Remove or by `-`); Clear and assigning nil remove them all.
TEST_F(BindingCallbackTest, SeveralFunctionsSubscribeAndUnsubscribe) {
  run(R"(
    function a(n, s) log[#log + 1] = "a" .. n .. s end
    function b(n, s) log[#log + 1] = "b" .. n .. s end
    bell.OnRing:Add(a)
    bell.OnRing = bell.OnRing + b
  )");
  bell_->OnRing.invoke(1, "x");
  EXPECT_EQ(log(), "a1x,b1x");
  EXPECT_TRUE(boolean("bell.OnRing:Remove(a)"));
  EXPECT_FALSE(boolean("bell.OnRing:Remove(a)"));
  bell_->OnRing.invoke(2, "y");
  EXPECT_EQ(log(), "a1x,b1x,b2y");
  run("bell.OnRing = bell.OnRing - b");
  bell_->OnRing.invoke(3, "z");
  EXPECT_EQ(log(), "a1x,b1x,b2y");
  run("bell.OnRing = a; bell.OnRing:Add(b)");
  EXPECT_EQ(bell_->OnRing.size(), 2u);
  run("bell.OnRing = nil");
  EXPECT_EQ(bell_->OnRing.size(), 0u);
  run("bell.OnRing:Add(a); bell.OnRing:Clear()");
  EXPECT_EQ(number("bell.OnRing:Count()"), 0);
}

// A handler that raises is logged with its traceback; the other handlers and the C++ caller go
// on.
TEST_F(BindingCallbackTest, RaisingHandlerIsLoggedAndOthersStillRun) {
  run(R"(
    bell.OnRing:Add(function() error("bad handler") end)
    bell.OnRing:Add(function(n) log[#log + 1] = "ok" .. n end)
  )");
  bell_->OnRing.invoke(5, "");
  EXPECT_EQ(log(), "ok5");
  EXPECT_TRUE(log_->contains("bad handler"));
  auto entries = log_->entries();
  int i = log_->find("bad handler");
  ASSERT_GE(i, 0);
  EXPECT_EQ(entries[i].kind, engine::LogKind::Exception);
  EXPECT_NE(entries[i].stack.find("stack traceback"), std::string::npos);
}

// A handler may unsubscribe itself, clear the event or replace a callback field while it runs:
// the call it is in holds its own reference, so nothing is used after it was released.
TEST_F(BindingCallbackTest, HandlersMayRemoveThemselvesWhileRunning) {
  run(R"(
    local function once(n) log[#log + 1] = "once" .. n; bell.OnRing:Remove(once) end
    bell.OnRing:Add(once)
    bell.OnRing:Add(function(n) log[#log + 1] = "clear" .. n; bell.OnRing:Clear(); collectgarbage() end)
    bell.OnDone = function(n) bell.OnDone = nil; collectgarbage(); log[#log + 1] = "done" .. n end
  )");
  bell_->OnRing.invoke(1, "");
  bell_->OnRing.invoke(2, "");
  auto done = bell_->OnDone;  // as a component would: call a copy of its field
  done(3);
  EXPECT_EQ(log(), "once1,clear1,done3");
  EXPECT_FALSE(bell_->OnDone);
}

// A callback field takes a Lua function (reads back the same function) or nil.
TEST_F(BindingCallbackTest, CallbackFields) {
  run("function done(n) log[#log + 1] = 'done' .. n end; bell.OnDone = done");
  ASSERT_TRUE(bell_->OnDone);
  bell_->OnDone(7);
  EXPECT_EQ(log(), "done7");
  EXPECT_TRUE(boolean("bell.OnDone == done"));
  run("bell.OnDone = nil");
  EXPECT_FALSE(bell_->OnDone);
  std::string err = run_error("bell.OnDone = 5");
  EXPECT_NE(err.find("bad argument #2 (function expected, got number)"), std::string::npos) << err;
}

// After the VM closes, every C++ holder of a Lua function does nothing when called: no crash,
// no use of the dead VM.
TEST_F(BindingCallbackTest, CallbacksAfterCloseDoNothing) {
  run(R"(
    bell.OnRing:Add(function() log[#log + 1] = "ring" end)
    bell.OnDone = function() log[#log + 1] = "done" end
    held = function() return 1 end
  )");
  lua_getglobal(L(), "held");
  lua::LuaFunction held = lua::LuaFunction::from_stack(L(), -1);
  lua_pop(L(), 1);
  ASSERT_TRUE(held.valid());
  state_->close();
  EXPECT_FALSE(held.valid());
  EXPECT_FALSE(held.call());
  bell_->OnRing.invoke(1, "x");
  bell_->OnDone(1);
  std::vector<lua::LuaValue> results;
  EXPECT_FALSE(held.call_results(&results, nullptr));
  EXPECT_TRUE(results.empty());
}

// Every reference C++ takes is given back: after subscribing, storing callbacks and dropping
// them again the VM holds no reference from C++.
TEST_F(BindingCallbackTest, NoLeakedReferences) {
  int before = state_->live_refs();
  run(R"(
    local f = function() end
    bell.OnRing:Add(f)
    bell.OnRing:Add(function() end)
    bell.OnDone = f
  )");
  {
    lua_getglobal(L(), "bell");
    lua::LuaRef r = lua::LuaRef::from_stack(L(), -1);
    lua::LuaRef copy = r;
    lua_pop(L(), 1);
    EXPECT_EQ(state_->live_refs(), before + 4);
  }
  EXPECT_EQ(state_->live_refs(), before + 3);
  run("bell.OnRing:Clear(); bell.OnDone = nil");
  EXPECT_EQ(state_->live_refs(), before);
  // Destroying the owner drops its handlers too.
  run("bell.OnRing:Add(function() end)");
  bell_->game_object().destroy();
  run_frames(1);
  EXPECT_EQ(state_->live_refs(), before);
}

// Results come back from a call; equality of references is Lua's raw equality.
TEST_F(BindingCallbackTest, CallResultsAndReferenceEquality) {
  run("function pair(a) return a * 2, 'two', nil, true end; t = {}");
  lua_getglobal(L(), "pair");
  lua::LuaFunction pair = lua::LuaFunction::from_stack(L(), -1);
  lua_pop(L(), 1);
  std::vector<lua::LuaValue> r;
  ASSERT_TRUE(pair.call_results(&r, nullptr, 21));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(std::get<double>(r[0]), 42);
  EXPECT_EQ(std::get<std::string>(r[1]), "two");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r[2]));
  EXPECT_TRUE(std::get<bool>(r[3]));
  lua_getglobal(L(), "t");
  lua::LuaRef a = lua::LuaRef::from_stack(L(), -1);
  lua::LuaRef b = lua::LuaRef::from_stack(L(), -1);
  lua_pop(L(), 1);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == lua::LuaRef::from_stack(L(), LUA_GLOBALSINDEX));
}

// A static engine event: SceneManager.sceneLoaded gets the scene and the mode.
TEST_F(BindingCallbackTest, SceneLoadedEvent) {
  engine().scenes().add_scene("Menu", {});
  run(R"(
    SceneManager.sceneLoaded:Add(function(scene, mode) log[#log + 1] = scene.name .. mode end)
    SceneManager.LoadScene("Menu", LoadSceneMode.Additive)
  )");
  run_frames(1);
  EXPECT_EQ(log(), "Menu1");
  run("SceneManager.sceneLoaded = nil");
  EXPECT_TRUE(engine().scenes().scene_loaded.empty());
}

}  // namespace
}  // namespace sprout::test
