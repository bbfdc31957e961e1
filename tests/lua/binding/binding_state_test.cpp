// The VM itself: the JSON modules, script loading through the reader, the protected-call path
// and closing while Lua code runs.
#include <string>

#include <gtest/gtest.h>

#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_ref.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace {

std::shared_ptr<sprout::lua::LuaState>* g_closing = nullptr;

// Closes the VM it is called from and drops the last owner, as a script closing its own host.
int w_close_me(lua_State*) {
  if (g_closing) {
    (*g_closing)->close();
    g_closing->reset();
  }
  return 0;
}

}  // namespace

SPROUT_LUA_BINDER(TestCloser) { b.function("Test.CloseMe", w_close_me); }

namespace sprout::test {
namespace {

using BindingStateTest = LuaTest;

// Both JSON modules are in the loaded table before any script asks, raising and non-raising.
TEST_F(BindingStateTest, JsonModulesArePreloaded) {
  EXPECT_TRUE(boolean("package.loaded['cjson'] == require('cjson')"));
  EXPECT_EQ(string("require('cjson').encode({a = 1})"), "{\"a\":1}");
  EXPECT_EQ(number("require('cjson').decode('[1,2,3]')[3]"), 3);
  EXPECT_TRUE(boolean("require('cjson.safe').decode('{bad') == nil"));
  std::string err = run_error("require('cjson').decode('{bad')");
  EXPECT_NE(err.find("Expected"), std::string::npos) << err;
}

// require reads through the reader once and caches, whichever way the path is spelled; dotted
// names become folders; dofile runs the file every time; a missing module lists where it was
// looked for and never touches the disk.
TEST_F(BindingStateTest, RequireAndDofileGoThroughTheReader) {
  reader_.files["Game/Panel.lua"] = "count = (count or 0) + 1; return {name = 'panel'}";
  EXPECT_EQ(string("require('Game.Panel').name"), "panel");
  EXPECT_TRUE(boolean("require('Game/Panel') == require('Game.Panel')"));
  EXPECT_TRUE(boolean("require('Game/Panel.lua') == require('Game.Panel')"));
  EXPECT_EQ(number("count"), 1);
  run("dofile('Game/Panel.lua'); dofile('Game/Panel')");
  EXPECT_EQ(number("count"), 3);
  std::string err = run_error("require('Game.Missing')");
  EXPECT_NE(err.find("module 'Game.Missing' not found:"), std::string::npos) << err;
  EXPECT_NE(err.find("\n\tno file 'Game/Missing.lua' in memory"), std::string::npos) << err;
  err = run_error("dofile('Nope.lua')");
  EXPECT_NE(err.find("cannot open Nope.lua: No such file or directory\n\tno file 'Nope.lua' in memory"),
            std::string::npos)
      << err;
  lua::LuaError e;
  EXPECT_FALSE(state_->do_file("Nope", &e));
  EXPECT_EQ(e.message, "cannot open Nope: No such file or directory\n\tno file 'Nope.lua' in memory");
  // Native modules cannot be loaded at all.
  EXPECT_TRUE(boolean("package.cpath == '' and package.loaders[3] == nil"));
}

// A script that checks package.loaded by the name it required finds the module there (and the
// module still runs once, whichever spelling came first).
TEST_F(BindingStateTest, RequiredModuleIsKeptUnderTheNameAsked) {
  reader_.files["Comm/Panel.lua"] = "runs = (runs or 0) + 1; return {name = 'panel'}";
  run("local p = require('Comm/Panel'); assert(package.loaded['Comm/Panel'] == p, 'slash name')");
  run("local p = require('Comm/Panel.lua'); assert(package.loaded['Comm/Panel.lua'] == p, 'suffix name')");
  EXPECT_TRUE(boolean("package.loaded['Comm.Panel'] == package.loaded['Comm/Panel']"));
  reader_.files["Comm/Nothing.lua"] = "nothing_runs = (nothing_runs or 0) + 1";
  EXPECT_TRUE(boolean("require('Comm/Nothing') == true and package.loaded['Comm/Nothing'] == true"));
  run("require('Comm.Nothing')");
  EXPECT_EQ(number("runs"), 1);
  EXPECT_EQ(number("nothing_runs"), 1);
}

// Downloaded scripts cannot run commands, end the process, load native code, reach raw memory
// or rewrite the binding's closures; the everyday parts of the libraries stay.
TEST_F(BindingStateTest, UnsafeLibraryFunctionsAreGone) {
  for (const char* gone : {"os.execute", "os.exit", "io.popen", "package.loadlib", "debug.setupvalue",
                           "debug.getregistry", "debug.upvaluejoin", "package.loaded.ffi", "package.preload.ffi"}) {
    EXPECT_TRUE(boolean(std::string(gone) + " == nil")) << gone;
  }
  EXPECT_EQ(string("select(2, pcall(require, 'ffi')):match('not found') or 'loaded'"), "not found");
  EXPECT_TRUE(boolean("type(debug.traceback) == 'function' and type(os.time) == 'function' and type(io.open) == 'function'"));
}

// Scripts are text: a precompiled chunk is refused; a byte-order mark is tolerated; a syntax
// error names the file.
TEST_F(BindingStateTest, ChunksAreCheckedBeforeLoading) {
  reader_.files["Bin.lua"] = bytecode_of("return 1");
  std::string err = run_error("require('Bin')");
  EXPECT_NE(err.find("precompiled chunks are not accepted: Bin.lua"), std::string::npos) << err;
  reader_.files["Bom.lua"] = "\xEF\xBB\xBFreturn 5";
  EXPECT_EQ(number("require('Bom')"), 5);
  reader_.files["Broken.lua"] = "return (";
  err = run_error("require('Broken')");
  EXPECT_NE(err.find("error loading module 'Broken' from file 'Broken.lua'"), std::string::npos) << err;
  EXPECT_NE(err.find("Broken.lua:1:"), std::string::npos) << err;
}

// The protected-call path: errors come back with message and traceback, or are logged as
// exceptions when the caller gives no error slot; the VM stays usable.
TEST_F(BindingStateTest, ErrorsCarryTracebacks) {
  reader_.files["Fail.lua"] = "local function inner() error('deep failure') end\ninner()";
  lua::LuaError e;
  EXPECT_FALSE(state_->do_file("Fail.lua", &e));
  EXPECT_EQ(e.message, "Fail.lua:1: deep failure");
  EXPECT_NE(e.traceback.find("stack traceback:"), std::string::npos);
  EXPECT_NE(e.traceback.find("in function 'inner'"), std::string::npos) << e.traceback;
  EXPECT_FALSE(state_->do_file("Fail.lua"));
  int i = log_->find("LuaException: Fail.lua: Fail.lua:1: deep failure");
  ASSERT_GE(i, 0);
  EXPECT_EQ(log_->entries()[i].kind, engine::LogKind::Exception);
  EXPECT_NE(log_->entries()[i].stack.find("inner"), std::string::npos);
  // Non-string error values still give a message.
  EXPECT_FALSE(state_->do_string("error({})", "=t", &e));
  EXPECT_NE(e.message.find("error object is a table value"), std::string::npos) << e.message;
  EXPECT_EQ(number("1 + 1"), 2);
}

// A script may close its own VM from inside a call: the VM stays valid until the call returns,
// then goes; the caller sees the call as not completed, and later calls do nothing.
TEST_F(BindingStateTest, ClosingFromInsideACallIsDeferred) {
  auto owner = state_;
  g_closing = &owner;
  lua::LuaFunction later;
  {
    lua_getglobal(L(), "print");
    later = lua::LuaFunction::from_stack(L(), -1);
    lua_pop(L(), 1);
  }
  std::weak_ptr<lua::LuaState> weak = state_;
  state_.reset();  // the test's own reference: `owner` is the last
  lua::LuaError e;
  lua::LuaState* raw = weak.lock().get();  // no owner of the test's own during the call
  EXPECT_FALSE(raw->do_string("Test.CloseMe(); x = 1 + 1", "=t", &e, 0));
  g_closing = nullptr;
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(later.valid());
  EXPECT_FALSE(later.call(1));
}

}  // namespace
}  // namespace sprout::test
