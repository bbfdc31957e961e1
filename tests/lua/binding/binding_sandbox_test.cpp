// What downloaded scripts cannot do to the hub: load byte code, reach the JIT's internals,
// reach files the path resolver refuses, run past the call budget or past the memory cap.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lua/binding/lua_coroutines.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

// A VM with a short budget, a small memory cap and a resolver that lets scripts into the
// fixture's data folder only.
class BindingSandboxTest : public LuaTest {
 protected:
  BindingSandboxTest() { open(0.25); }

  // (Re)opens the VM with the given call budget.
  void open(double budget_seconds) {
    lua::LuaStateOptions options;
    options.limits.call_budget_seconds = budget_seconds;
    options.limits.memory_limit_bytes = size_t{64} << 20;
    std::string data = data_dir_;
    options.resolve_path = [data](std::string_view path, lua::PathUse, std::string* why) -> std::optional<std::string> {
      std::string p(path);
      if (p.find("..") == std::string::npos && p.rfind("/", 0) != 0) return data + "/" + p;
      *why = "outside the content folders";
      return std::nullopt;
    };
    state_ = lua::LuaState::create(&reader_, options);
    state_->open_classes();
    state_->coroutines().set_owner(host_->add_component<engine::Component>());
  }

  void set_global_bytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L(), bytes.data(), bytes.size());
    lua_setglobal(L(), name);
  }
};

// Byte code is refused through every loading function and every reader shape, and bytes made
// to look like byte code are refused before the VM parses them (they used to crash it).
TEST_F(BindingSandboxTest, NoByteCodeThroughAnyDoor) {
  set_global_bytes("BIN", bytecode_of("return 42"));
  set_global_bytes("CRAFTED", std::string("\x1bLJ\x02\x00\xff\xff\xff\xff\x7f garbage", 18));
  set_global_bytes("SHEBANG", "#!/bin/lua\n" + bytecode_of("return 42"));
  reader_.files["Bin.lua"] = bytecode_of("return 42");
  reader_.files["Crafted.lua"] = std::string("\x1bLJ\x02\x00\xff\xff", 7);
  EXPECT_TRUE(boolean("string.dump == nil"));
  for (const char* probe : {
           "loadstring(BIN)",
           "load(BIN)",
           "loadstring(CRAFTED)",
           "load(CRAFTED)",
           "loadstring(SHEBANG)",
           "(function() local s = BIN return load(function() local r = s; s = nil; return r end) end)()",
           // byte code split over the reader's pieces, the escape byte alone first
           "load(coroutine.wrap(function() coroutine.yield(BIN:sub(1, 1)); coroutine.yield(BIN:sub(2)) end))",
           "loadfile('Bin.lua')",
           "loadfile('Crafted.lua')",
       }) {
    SCOPED_TRACE(probe);
    EXPECT_TRUE(boolean(std::string("(function() local f, m = ") + probe + "; return f == nil and type(m) == 'string' end)()"));
  }
  for (const char* probe : {"require('Bin')", "require('Crafted')", "dofile('Bin.lua')"}) {
    EXPECT_NE(run_error(probe).find("precompiled chunks are not accepted"), std::string::npos) << probe;
  }
  // Source text still loads through each of them, with an environment when given one.
  EXPECT_EQ(number("load('return v', 'env', 't', {v = 7})()"), 7);
  EXPECT_EQ(number("loadstring('return 1')() + load('return 2')() + load(coroutine.wrap(function() "
                   "coroutine.yield('return '); coroutine.yield('3') end))()"),
            6);
}

// The JIT's modules hand out native addresses and switch the compiler: none is reachable.
TEST_F(BindingSandboxTest, NoJitInternals) {
  EXPECT_TRUE(boolean("jit == nil and debug.sethook == nil"));
  for (const char* name : {"jit", "jit.util", "jit.opt", "jit.profile"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(boolean(std::string("package.loaded['") + name + "'] == nil and package.preload['" + name + "'] == nil"));
    EXPECT_FALSE(boolean(std::string("pcall(require, '") + name + "')"));
  }
}

// io and os take paths only through the resolver: a refusal is nil and a message (and a logged
// error), never a raise or a crash; the environment and process control are gone.
TEST_F(BindingSandboxTest, FilesGoThroughTheResolver) {
  run("local f = assert(io.open('note.txt', 'w')); f:write('kept'); f:close()");
  EXPECT_EQ(string("io.open('note.txt'):read('*a')"), "kept");
  EXPECT_EQ(string("(function() for l in io.lines('note.txt') do return l end end)()"), "kept");
  run("assert(os.rename('note.txt', 'moved.txt')); assert(os.remove('moved.txt'))");
  for (const char* probe : {"io.open('/etc/passwd')", "io.open('../escape.txt', 'w')", "os.remove('/etc/hosts')",
                            "os.rename('/etc/hosts', 'x')", "os.rename('x', '/tmp/x')"}) {
    SCOPED_TRACE(probe);
    EXPECT_NE(string(std::string("select(2, ") + probe + ")").find("outside the content folders"), std::string::npos);
    EXPECT_TRUE(boolean(std::string("select(1, ") + probe + ") == nil"));
  }
  EXPECT_GE(log_->find("LuaState: io.open refused /etc/passwd: outside the content folders"), 0);
  EXPECT_FALSE(boolean("pcall(io.lines, '/etc/passwd')"));
  EXPECT_FALSE(boolean("pcall(io.input, '/etc/passwd')"));
  EXPECT_FALSE(boolean("pcall(io.output, '/tmp/sprout-escape')"));
  EXPECT_TRUE(boolean("os.getenv == nil and os.execute == nil and os.exit == nil and os.tmpname == nil and "
                      "io.popen == nil and io.tmpfile == nil"));
  EXPECT_TRUE(boolean("type(os.time()) == 'number' and type(os.clock()) == 'number' and "
                      "type(os.date('%Y')) == 'string' and os.difftime(2, 1) == 1"));
}

// Runaway loops end with an error naming the script and the budget, whether interpreted,
// compiled by the JIT, caught by the script's own pcall, or inside a coroutine; the VM goes on.
TEST_F(BindingSandboxTest, RunawayCallsAreStoppedAtTheBudget) {
  struct Case {
    const char* what;
    const char* code;
  };
  for (const Case& c : {
           Case{"empty loop", "while true do end"},
           Case{"compiled arithmetic", "local x = 0\nfor i = 1, 1e15 do x = x + i % 7 end\nreturn x"},
           Case{"caught and retried", "while true do pcall(function() while true do end end) end"},
           Case{"error handler that loops", "xpcall(function() while true do end end, function() while true do end end)"},
           Case{"Lua-side coroutine", "coroutine.wrap(function() local n = 0 while true do n = n + 1 end end)()"},
       }) {
    SCOPED_TRACE(c.what);
    lua::LuaError e;
    EXPECT_FALSE(state_->do_string(c.code, "=Probe.lua", &e));
    EXPECT_NE(e.full().find("ran past its budget of 0.25 s"), std::string::npos) << e.full();
    EXPECT_NE(e.full().find("Probe.lua"), std::string::npos) << e.full();
    EXPECT_EQ(number("1 + 1"), 2);
  }
}

// A coroutine the engine resumes is under the budget too: its loop is logged and the frames go
// on, and so do later calls.
TEST_F(BindingSandboxTest, ResumedCoroutineIsStoppedAtTheBudget) {
  run("StartCoroutine(function() WaitForSeconds(0) while true do end end)");
  run_frames(3);
  EXPECT_GE(log_->find("LuaException: coroutine: test:1: the script ran past its budget of 0.25 s"), 0);
  int64_t frame = engine().time().frame_count;
  run_frames(2);
  EXPECT_EQ(engine().time().frame_count, frame + 2);
  EXPECT_EQ(number("2 + 2"), 4);
}

// Over the memory cap allocations fail with the VM's out-of-memory error: one large block, a
// growing array, many blocks kept in a global; what the failed call held is given back and the VM goes on.
TEST_F(BindingSandboxTest, MemoryCapFailsAllocations) {
  open(60);  // filling the cap is slow under the sanitizers on a loaded machine: the cap must end it, not the budget
  for (const char* code : {"local s = string.rep('x', 256 * 1024 * 1024)",
                           "local t = {} for i = 1, 1e9 do t[i] = i end",
                           "hoard = {} for i = 1, 1e9 do hoard[i] = string.rep('y', 1000) .. i end"}) {
    SCOPED_TRACE(code);
    lua::LuaError e;
    EXPECT_FALSE(state_->do_string(code, "=Hog.lua", &e));
    EXPECT_NE(e.message.find("not enough memory"), std::string::npos) << e.message;
    EXPECT_LE(state_->memory_used(), size_t{64} << 20);
  }
  // load's reader pieces are joined outside the VM, under the same cap.
  EXPECT_NE(run_error("local piece = string.rep('-', 1024 * 1024) load(function() return piece end)")
                .find("not enough memory"),
            std::string::npos);
  run("hoard = nil; collectgarbage()");
  EXPECT_LT(state_->memory_used(), size_t{8} << 20);
  EXPECT_EQ(string("string.rep('ab', 3)"), "ababab");
}

}  // namespace
}  // namespace sprout::test
