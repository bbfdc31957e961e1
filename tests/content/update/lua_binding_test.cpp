// The updater as scripts see it: callbacks set from Lua, arrays from Lua, names as bound.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/binding/lua_state.h"
#include "tests/content/downloader/pump.h"
#include "tests/content/update/update_fixture.h"

namespace sprout::test {
namespace {

// Runs Lua chunks against the updater singletons and checks what they leave in global variables. A
// script assigns callbacks and starts a download, then returns at once; the callbacks fire later,
// while the test pumps the engine, and append to a global string that the test polls. The reader
// finds no files, so scripts get only what the binding registers.
class NoFiles : public lua::LuaFileReader {
 public:
  std::optional<std::vector<uint8_t>> read_file(std::string_view) override { return std::nullopt; }
  std::string not_found_message(std::string_view) override { return ""; }
};

class ContentLuaTest : public ContentUpdateTest {
 protected:
  ContentLuaTest() {
    state_ = lua::LuaState::create(&reader_);
    state_->open_classes();
  }
  // Drops the state before the base fixture's teardown begins; reader_, which the state holds by
  // raw pointer, is still alive here.
  ~ContentLuaTest() override { state_.reset(); }
  void run(const std::string& code) {
    lua::LuaError err;
    // A failed assertion returns from run() only, so the test carries on and unset globals read as
    // "(nil)".
    ASSERT_TRUE(state_->do_string(code, "=test", &err)) << err.full();
  }
  std::string global(const char* name) {
    lua_getglobal(state_->L(), name);
    const char* s = lua_tostring(state_->L(), -1);
    // Copied before the pop, because Lua owns the characters and may free them once the value
    // leaves the stack.
    std::string out = s ? s : "(nil)";
    lua_pop(state_->L(), 1);
    return out;
  }
  NoFiles reader_;
  std::shared_ptr<lua::LuaState> state_;
};

// Catches callbacks assigned from Lua not being called, or the wrong names bound.
TEST_F(ContentLuaTest, ScriptsDriveAnUpdateAndAPackageDownload) {
  serve(ServedApp{"sub", {{"sub/a.bundle", "A"}}, false, false}, 3);
  run(R"(
    local u = AppUpdateAndDownloader.Instance()
    got = ""
    u.OnComplete = function(app) got = got .. "complete:" .. app .. ";" end
    u.OnNoUpdate = function() got = got .. "noupdate;" end
    u.OnFail = function(app) got = got .. "fail:" .. app .. ";" end
    u.OnProgress = function(p) last = p end
    u.allowMultiThreadDownload = true
    u:DownloadSonApp("sub", 3)
  )");
  // Searches for a substring, since other callbacks may also have written to got.
  ASSERT_TRUE(pump_until(engine(), [&] { return global("got").find("complete:sub") != std::string::npos; }));
  EXPECT_EQ(global("last"), "1");
  run(R"(
    installed = tostring(AppUpdateAndDownloader.Instance():IsAppIsInstalled("sub"))
    root = AppUpdateAndDownloader.Instance():GetResRootPath(3)
    kinds = DownloadFileEnum.LuaFile + DownloadFileEnum.ABFile
    now = AppBackgroundDownload.Instance():getNowDownloadingApp()
  )");
  EXPECT_EQ(global("installed"), "true");
  EXPECT_EQ(global("root"), "android/production/3/");
  EXPECT_EQ(global("kinds"), "3");
  EXPECT_EQ(global("now"), "");
}

// Catches Lua arrays read from 0, or versions not taken from their text.
TEST_F(ContentLuaTest, BackgroundListFromLuaArrays) {
  serve(ServedApp{"one", {{"one/a.bundle", "1"}}, false, false}, 5);
  serve(ServedApp{"two", {{"two/a.bundle", "2"}}, false, false}, 6);
  // The list is read in the same chunk that starts the downloads, before any pumping, so both
  // entries are still there.
  run(R"(
    done = ""
    local b = AppBackgroundDownload.Instance()
    b.OnBGDComplete = function(n) done = done .. n .. ";" end
    AppUpdateAndDownloader.Instance():BGDDownloadSonApp({"one", "two"}, {5, "6"}, DownloadFileEnum.ABFile, "", "")
    first = b:getNowDownloadingApp()
    count = #b:getDownloadSubappList()
    version = b:getDownloadSubappList()[2]._Version
  )");
  EXPECT_EQ(global("first"), "one");
  EXPECT_EQ(global("count"), "2");
  // Index 2 is the second entry, "two", whose version was passed as a string while the first was a
  // number.
  EXPECT_EQ(global("version"), "6");
  // Exact equality also pins the order and a single report per app; a repeat would never match.
  ASSERT_TRUE(pump_until(engine(), [&] { return global("done") == "one;two;"; }));
}

}  // namespace
}  // namespace sprout::test
