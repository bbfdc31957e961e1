// `sprout run` on the packed sample hub, through the shipped executable: what reaches the
// terminal in each output mode, what a run without a content server does, the loading bar as
// the story tells it, and outputs that were asked for but could not be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/file_util.h"
#include "tests/cli/sprout_process.h"
#include "tests/support/engine_fixture.h"

namespace sprout::test {
namespace {

namespace fs = std::filesystem;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

class RunOutputTest : public ::testing::Test {
 protected:
  // The sample hub, staged and packed once for the whole suite.
  static void SetUpTestSuite() {
    packed_ = std::make_unique<TempDir>();
    SproutResult staged =
        run_program("bash", {std::string(SPROUT_SOURCE_DIR) + "/samples/hub/stage.sh", *packed_ / "src"});
    ASSERT_EQ(staged.exit_code, 0) << staged.err;
    SproutResult packed = run_sprout({"pack", *packed_ / "src", *packed_ / "pack", "--plain", "-q"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
  }
  static void TearDownTestSuite() { packed_.reset(); }

  static std::string assets() { return *packed_ / "pack/assets"; }

  // A run until the launch is over, on the data and cache folders in `folder` (new ones on a
  // first run there).
  SproutResult run(std::vector<std::string> extra, const EnvChanges& env, const TempDir& folder) {
    std::vector<std::string> args{"run", "--platform", "android", "--assets", assets(), "--data", folder / "data",
                                  "--cache", folder / "cache", "--launch-timeout", "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_sprout(args, env);
  }

  TempDir dir_;
  static std::unique_ptr<TempDir> packed_;
};

std::unique_ptr<TempDir> RunOutputTest::packed_;

// Catches: the engine log mixed into the terminal by default (its lines, the configuration
// told twice), -v or --log not giving the whole engine log with its own texts (and "Network
// is OK" left standing without the answer's content), and -q printing anything on a clean run.
TEST_F(RunOutputTest, TheTerminalTellsTheStoryAndTheLogGoesWhereAsked) {
  struct Mode {
    const char* name;
    std::vector<std::string> args;
    bool story;       // the story on stdout
    bool log_stderr;  // the engine log on stderr
    bool log_file;    // the engine log in --log FILE
  };
  const Mode modes[] = {
      {"default", {"--network", "none"}, true, false, false},
      {"verbose", {"--network", "none", "-v"}, true, true, false},
      {"log file", {"--network", "none", "--log", "@"}, true, false, true},
      {"quiet", {"--network", "none", "-q"}, false, false, false},
      {"quiet with a log file", {"--network", "none", "-q", "--log", "@"}, false, false, true},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    TempDir here;
    const std::string log = here / "engine.log";
    std::vector<std::string> args;
    for (const auto& a : m.args) args.push_back(a == "@" ? log : a);
    SproutResult r = run(args, {}, here);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    if (m.story) {
      EXPECT_NE(r.out.find("launch finished: Lua host started"), std::string::npos) << r.out;
      EXPECT_EQ(count(r.out, "wrapVersion:"), 1u) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
    }
    // The engine's own lines never reach stdout.
    EXPECT_EQ(r.out.find("CopyFile: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("======Enter Game========"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("CopyFile: ") != std::string::npos, m.log_stderr) << r.err;
    if (!m.log_stderr) {
      EXPECT_EQ(r.err, "");
    }
    const std::string file = engine::read_text(log).value_or("");
    if (m.log_file) {
      EXPECT_NE(file.find("CopyFile: " + assets() + "/lua.zip"), std::string::npos) << file;
      // Right after the answer came, the log says what it was.
      EXPECT_NE(file.find("Network is OK\n[log] MainAppLaunchController>>the internet is not reachable"),
                std::string::npos)
          << file;
    } else {
      EXPECT_FALSE(fs::exists(log));
    }
  }
}

// Catches: -q hiding the errors too, or printing them on stdout among the story.
TEST_F(RunOutputTest, QuietStillPrintsErrors) {
  TempDir empty;  // package assets without any content: the launch page logs errors
  SproutResult r = run_sprout({"run", "-q", "--assets", empty.str(), "--data", dir_ / "data", "--cache",
                               dir_ / "cache", "--frames", "30", "--network", "none"});
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("error: MainAppLaunchPageManager>>no packaged config.json"), std::string::npos) << r.err;
}

// Catches: a run without --server probing a host nobody configured (the update must be
// skipped, saying so, with no connection tried).
TEST_F(RunOutputTest, WithoutAServerNoConnectionIsOpened) {
  const std::string log = dir_ / "engine.log";
  SproutResult r = run({"--network", "wifi", "--log", log}, {}, dir_);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string file = engine::read_text(log).value_or("");
  EXPECT_NE(file.find("Network is OK"), std::string::npos) << file;
  EXPECT_EQ(file.find("CheckURL:"), std::string::npos) << file;
  EXPECT_EQ(r.out.find("probing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("no content server configured: the update is skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("launch finished: Lua host started"), std::string::npos) << r.out;
}

// Catches: a packaged main app that would not install told as "ready" with its files counted as
// installed (a truncated mainapp.zip logged "Not a zip archive" and then the success).
TEST_F(RunOutputTest, AFailedPackagedInstallIsNotToldAsReady) {
  const std::string broken = dir_ / "assets";
  fs::copy(assets(), broken, fs::copy_options::recursive);
  fs::resize_file(broken + "/mainapp.zip", fs::file_size(broken + "/mainapp.zip") / 2);
  std::vector<std::string> args{"run", "--platform", "android", "--assets", broken, "--data", dir_ / "data",
                                "--cache", dir_ / "cache", "--launch-timeout", "60"};
  SproutResult r = run_sprout(args);
  EXPECT_EQ(r.out.find("packaged main app ready"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("packaged main app not installed; going on with the installed content"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("sprout run: 0 packaged files installed"), std::string::npos) << r.out;
}

// Catches: the default cache folder put beside the data folder's parent instead of under the
// platform's cache home.
TEST_F(RunOutputTest, TheDefaultCacheGoesUnderTheCacheHome) {
  const std::string cache_home = dir_ / "cache-home";
  SproutResult r = run_sprout({"run", "--data", dir_ / "x/y", "--frames", "2", "--network", "none"},
                              {{"XDG_CACHE_HOME", cache_home}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(cache_home + "/sprout"));
  EXPECT_FALSE(fs::exists(dir_ / "x/cache"));
}

// Catches: bar values told after "launch finished" (the bar still heading for its target), or
// a last told value other than the one the bar ends at.
TEST_F(RunOutputTest, TheStoryTellsTheBarItEndsAt) {
  for (const char* network : {"none", "wifi"}) {
    SCOPED_TRACE(network);
    TempDir here;
    SproutResult r = run({"--network", network}, {}, here);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const auto finished = r.out.find("launch finished");
    ASSERT_NE(finished, std::string::npos) << r.out;
    const std::string after = r.out.substr(finished);
    EXPECT_FALSE(std::regex_search(after, std::regex(R"(\] loading bar [0-9]+%)"))) << after;
    auto ends = lines_with(r.out, "loading bar at the end of the run: ");
    ASSERT_EQ(ends.size(), 1u) << r.out;
    EXPECT_NE(ends[0].find(": 80%"), std::string::npos) << ends[0];
  }
}

// Catches: a screenshot that was asked for and never taken, or a window with no display to go
// to (none named, or one that does not answer and SDL's offscreen stand-in), reported as
// success, and the run without a display leaking under the sanitizers.
TEST_F(RunOutputTest, AnOutputThatCannotBeMadeIsAnError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    EnvChanges env;
    const char* message;
    bool leak_free;  // SDL's D-Bus client keeps its globals once SDL video was tried
  };
  const Case cases[] = {
      {"screenshot frame never reached",
       {"--seconds", "0.5", "--screenshot", "@", "--screenshot-frame", "5000", "--network", "none"},
       {},
       "--screenshot: frame 5000 was never reached",
       true},
      {"window without a display",
       {"--window", "--frames", "5"},
       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
       "--window: no display found",
       true},
      {"window on a display nobody answers",
       {"--window", "--frames", "5"},
       {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
       "--window: no display found",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    const std::string shot = here / "shot.png";
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a == "@" ? shot : a);
    SproutResult r = run(args, c.env, here);
    if (c.leak_free) {
      EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    } else {
      EXPECT_NE(r.exit_code, 0) << r.out << r.err;  // a leak report may replace the code
    }
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.leak_free) {
      EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(shot));
  }
}

}  // namespace
}  // namespace sprout::test
