// Probe scripts run by the real host: they find no file outside the content folders (through io,
// os or Util), and a runaway Main, update handler, coroutine or allocation ends with a logged
// error while the hub keeps running frames.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "lua/lua_manager.h"
#include "tests/lua/lua_host_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

class LuaSandboxTest : public LuaHostTest {
 protected:
  LuaSandboxTest() {
    saved_ = lua::script_limits();
    lua::script_limits().call_budget_seconds = 0.3;
    lua::script_limits().memory_limit_bytes = size_t{96} << 20;
    outside_ = root_ / "outside";
    fs::create_directories(outside_);
    std::ofstream(outside_ + "/secret.txt") << "secret";
    std::ofstream(assets_dir_ + "/packaged.txt") << "packaged";
    fs::create_directories(data_dir_);
    fs::create_directory_symlink(outside_, data_dir_ + "/out_link");
    fs::create_symlink(outside_ + "/secret.txt", data_dir_ + "/secret_link.txt");
  }
  ~LuaSandboxTest() override { lua::script_limits() = saved_; }

  LuaManager* start(const std::string& main) {
    scripts_["Comm/Main.lua"] = main;
    write_bundles();
    return LuaManager::Instance();
  }

  lua::ScriptLimits saved_;
  std::string outside_;
};

// Every way a script could name a file outside the content folders is refused with nil and a
// message (and a logged error); nothing outside is read, written or removed.
TEST_F(LuaSandboxTest, ScriptsStayInsideTheContentFolders) {
  LuaManager* host = start("function Main() end");
  ASSERT_TRUE(host->running());
  std::string secret = outside_ + "/secret.txt";
  host->DoLuaString("SECRET = '" + secret + "'; OUTSIDE = '" + outside_ + "'", "=setup");
  for (const char* probe : {
           "io.open('/etc/passwd')",
           "io.open(SECRET)",
           "io.open('../outside/secret.txt')",
           "io.open('lua/../../outside/secret.txt')",
           "io.open('out_link/secret.txt')",
           "io.open('secret_link.txt')",
           "io.open('out_link/new.txt', 'w')",
           "io.open(OUTSIDE .. '/new.txt', 'w')",
           "os.remove(SECRET)",
           "os.remove('out_link/secret.txt')",
           "os.rename(SECRET, 'stolen.txt')",
           "os.rename('mine.txt', OUTSIDE .. '/planted.txt')",
       }) {
    SCOPED_TRACE(probe);
    EXPECT_EQ(eval(std::string("(function() local r, m = ") + probe +
                   "; return tostring(r == nil) .. ' ' .. tostring(m):match('outside') end)()"),
              "true outside");
  }
  EXPECT_TRUE(log_->contains("LuaState: io.open refused /etc/passwd: outside the content folders"));
  EXPECT_EQ(global("os.getenv"), "(nil)");
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_FALSE(fs::exists(outside_ + "/new.txt"));
  EXPECT_FALSE(fs::exists(outside_ + "/planted.txt"));
  // Util's file operations follow the same rule; a refusal is a script error, not a crash.
  for (const char* probe : {"Util.GetFileText(SECRET)", "Util.md5file(SECRET)", "Util.WriteBytes(OUTSIDE .. '/w.bin', 'x')",
                            "Util.DeleteFile(SECRET)", "Util.DeleteDirectory(OUTSIDE, true)",
                            "Util.DeleteDirectory('out_link/..', true)", "Util.GetFileText('secret_link.txt')"}) {
    SCOPED_TRACE(probe);
    EXPECT_EQ(eval(std::string("select(2, pcall(function() return ") + probe + " end)):match('refused') or 'ran'"),
              "refused");
  }
  EXPECT_EQ(eval("Util.HaveDirectory(OUTSIDE)"), "false");
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_FALSE(fs::exists(outside_ + "/w.bin"));
  // A link inside the data folder is removed as the link, never what it points to.
  host->DoLuaString("assert(os.remove('secret_link.txt'))", "=rm");
  EXPECT_FALSE(fs::exists(data_dir_ + "/secret_link.txt"));
  EXPECT_TRUE(fs::exists(secret));
}

// Inside the folders io, os and Util work as scripts know them: relative paths land in the data
// folder, the cache is writable, the package assets are readable but not writable.
TEST_F(LuaSandboxTest, ContentFoldersKeepTheirUse) {
  LuaManager* host = start("function Main() end");
  lua::LuaError e;
  ASSERT_TRUE(host->DoLuaString("CACHE = '" + cache_dir_ + "'; ASSETS = '" + assets_dir_ + "'", "=setup", &e));
  ASSERT_TRUE(host->DoLuaString(R"(
    local f = assert(io.open('saves/../note.txt', 'w')); f:write('hello'); f:close()
    assert(io.open('note.txt'):read('*a') == 'hello')
    assert(os.rename('note.txt', 'renamed.txt'))
    assert(Util.GetFileText('renamed.txt') == 'hello')
    local c = assert(io.open(CACHE .. '/tmp.bin', 'wb')); c:write('c'); c:close()
    assert(os.remove(CACHE .. '/tmp.bin'))
    assert(io.open(ASSETS .. '/packaged.txt'):read('*a') == 'packaged')
    local w, m = io.open(ASSETS .. '/packaged.txt', 'a')
    assert(w == nil and m:match('read%-only'), m)
    Util.WriteBytes('deep/er/f.bin', 'x')
    Util.DeleteDirectory('deep', true)
    assert(not Util.HaveDirectory('deep'))
  )",
                                "=use", &e))
      << e.full();
  EXPECT_TRUE(fs::exists(data_dir_ + "/renamed.txt"));
}

// An endless Main ends with a logged error naming the script and the budget; the host stays
// live and the hub goes on with its frames.
TEST_F(LuaSandboxTest, EndlessMainIsStopped) {
  LuaManager* host = start("function Main()\n  while true do end\nend");
  EXPECT_TRUE(log_->contains("LuaException: Main: Comm/Main.lua:2: the script ran past its budget of 0.3 s"));
  EXPECT_TRUE(host->running());
  int64_t frame = engine().time().frame_count;
  run_frames(3);
  EXPECT_EQ(engine().time().frame_count, frame + 3);
}

// An update handler that loops, compiled or not, is stopped each frame it runs; the frames
// go on, and so does a coroutine that loops after a wait.
TEST_F(LuaSandboxTest, EndlessUpdateAndCoroutineAreStopped) {
  start(R"(
    function Main()
      UpdateBeat:Add(function()
        frames = (frames or 0) + 1
        if frames == 2 then local x = 0 for i = 1, 1e15 do x = x + i % 3 end end
      end)
      StartCoroutine(function() WaitForSeconds(0.05) while true do end end)
    end
  )");
  run_frames(20);
  EXPECT_TRUE(log_->contains("LuaException: LuaLooper.Update: Comm/Main.lua:5: the script ran past its budget"));
  EXPECT_TRUE(log_->contains("LuaException: coroutine: Comm/Main.lua:7: the script ran past its budget"));
  EXPECT_GT(std::stoi(global("frames")), 2);
}

// A runaway allocation ends with the VM's out-of-memory error; the hub and the VM go on.
TEST_F(LuaSandboxTest, RunawayAllocationIsStopped) {
  lua::script_limits().call_budget_seconds = 60;  // the cap must end it, not the budget, however slow the machine
  LuaManager* host = start(R"(
    function Main()
      local t = {}
      for i = 1, 1e9 do t[i] = string.rep('m', 4096) .. i end
    end
  )");
  EXPECT_TRUE(log_->contains("LuaException: Main: not enough memory"));
  ASSERT_TRUE(host->running());
  EXPECT_LT(host->Lua()->memory_used(), size_t{96} << 20);
  EXPECT_EQ(eval("#string.rep('ok', 2)"), "4");
  run_frames(2);
}

}  // namespace
}  // namespace sprout::test
