// The coroutine helpers over the engine's frame-stepped tasks.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/wait_object.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_coroutines.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

// A wait object the test finishes by hand.
struct Gate : sprout::engine::WaitObject {
  bool open = false;
  bool keep_waiting() const override { return !open; }
};
std::shared_ptr<Gate> g_gate;

int w_gate(lua_State* L) {
  sprout::lua::push_shared_ptr(L, g_gate);
  return 1;
}

}  // namespace

SPROUT_LUA_BINDER(TestGate) {
  b.cls<Gate>("Gate").static_method("Get", w_gate);
}

namespace sprout::test {
namespace {

class BindingCoroutineTest : public LuaTest {
 protected:
  BindingCoroutineTest() {
    g_gate = std::make_shared<Gate>();
    run("log = {}; function mark(s) log[#log + 1] = s .. '@' .. Time.frameCount end");
  }
  ~BindingCoroutineTest() override { g_gate.reset(); }
  std::string log() { return string("table.concat(log, ',')"); }
};

// StartCoroutine runs to the first wait at once; each wait resumes at its moment of the frame.
TEST_F(BindingCoroutineTest, WaitsResumeAtTheirMoment) {
  run_frames(1);  // frame 1
  run(R"(
    StartCoroutine(function()
      mark("start")
      Yield()
      mark("frame")
      WaitForEndOfFrame()
      mark("end")
      WaitForFixedUpdate()
      mark("fixed")
      WaitForSeconds(0.1)
      mark("seconds")
    end)
  )");
  EXPECT_EQ(log(), "start@1");
  run_frames(1);
  EXPECT_EQ(log(), "start@1,frame@2,end@2");
  run_until([&] { return log().find("seconds") != std::string::npos; }, 60);
  // 0.1 s of game time at 60 frames a second after the fixed step of frame 3 or 4.
  EXPECT_NE(log().find("fixed@"), std::string::npos);
  double resumed = number("tonumber(log[5]:match('@(%d+)'))");
  double fixed = number("tonumber(log[4]:match('@(%d+)'))");
  EXPECT_GE(resumed - fixed, 6);
  EXPECT_LE(resumed - fixed, 7);
  EXPECT_EQ(state_->coroutines().pending(), 0u);
}

// Yield on an engine wait object resumes only once the object is done.
TEST_F(BindingCoroutineTest, YieldWaitsForAWaitObject) {
  run("StartCoroutine(function() Yield(Gate.Get()); mark('open') end)");
  run_frames(5);
  EXPECT_EQ(log(), "");
  g_gate->open = true;
  run_frames(1);
  EXPECT_NE(log().find("open@"), std::string::npos);
  std::string err = run_error("StartCoroutine(function() Yield({}) end)");
  EXPECT_NE(err.find("Yield: table is not something to wait on"), std::string::npos) << err;
}

// StopCoroutine cancels one wait for good; StopAllCoroutine cancels every pending wait; neither
// resumes the coroutines, and no reference to them is left.
TEST_F(BindingCoroutineTest, StopCancelsPendingWaits) {
  int before = state_->live_refs();
  run(R"(
    a = StartCoroutine(function() Yield(); mark("a") end)
    b = StartCoroutine(function() Yield(); mark("b") end)
    c = StartCoroutine(function() WaitForSeconds(1); mark("c") end)
    StopCoroutine(a)
    StopCoroutine(a)
  )");
  EXPECT_EQ(state_->coroutines().pending(), 2u);
  run_frames(1);
  EXPECT_EQ(log().find("a@"), std::string::npos);
  EXPECT_NE(log().find("b@"), std::string::npos);
  run("StopAllCoroutine()");
  run_frames(90);
  EXPECT_EQ(log().find("c@"), std::string::npos);
  EXPECT_EQ(state_->coroutines().pending(), 0u);
  EXPECT_EQ(state_->live_refs(), before);
}

// An error in the first run of a coroutine reaches StartCoroutine's caller with the coroutine's
// traceback; an error after an engine-driven resume is logged with it; waiting outside a
// coroutine is refused.
TEST_F(BindingCoroutineTest, ErrorsCarryTheCoroutineTraceback) {
  std::string err = run_error("StartCoroutine(function() error('first run') end)");
  EXPECT_NE(err.find("first run"), std::string::npos) << err;
  EXPECT_NE(err.find("stack traceback"), std::string::npos) << err;
  run("StartCoroutine(function() Yield(); local function deep() error('later') end deep() end)");
  run_frames(1);
  int i = log_->find("later");
  ASSERT_GE(i, 0);
  auto e = log_->entries()[i];
  EXPECT_EQ(e.kind, engine::LogKind::Exception);
  EXPECT_NE(e.message.find("coroutine"), std::string::npos) << e.message;
  EXPECT_NE(e.stack.find("deep"), std::string::npos) << e.stack;
  err = run_error("WaitForSeconds(1)");
  EXPECT_NE(err.find("WaitForSeconds must be called inside a coroutine"), std::string::npos) << err;
}

// WrapLuaCoroutine calls f at once and once per frame while it returns true; Yield(task) waits
// for it to end and Stop ends it early.
TEST_F(BindingCoroutineTest, WrappedFunctionRunsEachFrameWhileTrue) {
  run(R"(
    n = 0
    task = WrapLuaCoroutine(function() n = n + 1; return n < 3 end)
    StartCoroutine(function() Yield(task); mark("task done") end)
  )");
  EXPECT_EQ(number("n"), 1);
  EXPECT_TRUE(boolean("task.running"));
  run_frames(2);
  EXPECT_EQ(number("n"), 3);
  EXPECT_FALSE(boolean("task.running"));
  run_frames(1);
  EXPECT_NE(log().find("task done"), std::string::npos);
  run("m = 0; forever = WrapLuaCoroutine(function() m = m + 1; return true end)");
  run_frames(3);
  run("forever:Stop()");
  double m = number("m");
  run_frames(3);
  EXPECT_EQ(number("m"), m);
}

// Waits are tasks of the host object: when it goes, its coroutines stop and their references
// are released.
TEST_F(BindingCoroutineTest, WaitsEndWithTheHostObject) {
  int before = state_->live_refs();
  run("StartCoroutine(function() Yield(); mark('x') end)");
  engine().world().destroy_immediate(host_);
  run_frames(2);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(state_->coroutines().pending(), 0u);
  EXPECT_EQ(state_->live_refs(), before);
}

}  // namespace
}  // namespace sprout::test
