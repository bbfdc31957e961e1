// Repeated log entries: what the collapsing sinks write for runs of identical entries, and
// that capture sinks still see every entry.
#include "engine/core/log_repeats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace sprout::engine {
namespace {

using Clock = RepeatCollapser::Clock;
using std::chrono::seconds;

struct Fed {
  LogEntry entry;
  int at_seconds = 0;  // when it is logged, from the start of the case
};

std::string shown(const LogEntry& e) {
  std::string s = std::string(log_kind_name(e.kind)) + ":" + e.message;
  if (!e.stack.empty()) s += "|" + e.stack;
  return s;
}

std::vector<std::string> run(const std::vector<Fed>& input, RepeatCollapser::Limits limits = {}) {
  RepeatCollapser repeats(limits);
  std::vector<LogEntry> out;
  Clock::time_point start{};
  for (const auto& f : input) repeats.feed(f.entry, start + seconds(f.at_seconds), out);
  if (auto s = repeats.flush()) out.push_back(*s);
  std::vector<std::string> lines;
  for (const auto& e : out) lines.push_back(shown(e));
  return lines;
}

const LogEntry kA{LogKind::Error, "Thing>>> failed", {}};
const LogEntry kB{LogKind::Log, "Other>> ok", {}};

// Guards the rule of what counts as the same entry: only equal kind, text and stack collapse,
// only when they come one after another, and the summary names the count.
TEST(LogRepeats, OnlyConsecutiveIdenticalEntriesCollapse) {
  const LogEntry warning_a{LogKind::Warning, kA.message, {}};
  const LogEntry traced1{LogKind::Exception, "LuaException: boom", "stack traceback:\n\tMain.lua:3"};
  const LogEntry traced2{LogKind::Exception, "LuaException: boom", "stack traceback:\n\tMain.lua:9"};
  struct Case {
    const char* name;
    std::vector<Fed> input;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"a run, then a different line", {{kA}, {kA}, {kA}, {kB}},
       {"error:Thing>>> failed", "error:Thing>>> failed … repeated 2 times", "log:Other>> ok"}},
      {"one repeat", {{kA}, {kA}}, {"error:Thing>>> failed", "error:Thing>>> failed … repeated 1 time"}},
      {"interleaved lines are all kept", {{kA}, {kB}, {kA}, {kB}},
       {"error:Thing>>> failed", "log:Other>> ok", "error:Thing>>> failed", "log:Other>> ok"}},
      {"same text at another level", {{kA}, {warning_a}}, {"error:Thing>>> failed", "warning:Thing>>> failed"}},
      {"same error from another line of script", {{traced1}, {traced2}}, {shown(traced1), shown(traced2)}},
      {"same error with the same traceback", {{traced1}, {traced1}, {traced1}},
       {shown(traced1), "exception:LuaException: boom … repeated 2 times"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.input), c.want);
  }
}

// Guards the bounds: an endless run still writes a summary every so many repeats and every so
// many seconds, so the log shows the failure is ongoing without growing with it.
TEST(LogRepeats, EndlessRunsAreSummedUpPeriodically) {
  std::vector<Fed> many(2501, Fed{kA, 0});
  EXPECT_EQ(run(many, {.max_repeats = 1000, .max_wait = seconds(3600)}),
            (std::vector<std::string>{"error:Thing>>> failed", "error:Thing>>> failed … repeated 1000 times",
                                      "error:Thing>>> failed … repeated 1000 times",
                                      "error:Thing>>> failed … repeated 500 times"}));

  std::vector<Fed> slow = {{kA, 0}, {kA, 4}, {kA, 11}, {kA, 15}, {kA, 22}};
  EXPECT_EQ(run(slow, {.max_repeats = 1000, .max_wait = seconds(10)}),
            (std::vector<std::string>{"error:Thing>>> failed", "error:Thing>>> failed … repeated 2 times",
                                      "error:Thing>>> failed … repeated 2 times"}));
}

// Guards a summary that copies a whole traceback or a huge message into every summary line.
TEST(LogRepeats, SummaryKeepsOnlyTheFirstLineShort) {
  LogEntry multi{LogKind::Exception, "LuaException: Main.lua:3: oops\nmore detail", "stack traceback:\n\t..."};
  EXPECT_EQ(RepeatCollapser::summary(multi, 7).message, "LuaException: Main.lua:3: oops … repeated 7 times");
  EXPECT_TRUE(RepeatCollapser::summary(multi, 7).stack.empty());
  LogEntry longer{LogKind::Error, std::string(5000, 'x'), {}};
  EXPECT_LT(RepeatCollapser::summary(longer, 3).message.size(), 200u);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Guards the disk: a per-frame script error logged through a file sink leaves a small file
// with the error once and its count, while a capture sink beside it sees every copy.
TEST(LogRepeats, FileSinkStaysSmallWhileCaptureSeesEverything) {
  test::TempDir dir;
  const std::string path = dir / "run.log";
  std::string traceback = "stack traceback:";
  for (int i = 0; i < 30; ++i) traceback += "\n\t[string \"Comm/Main.lua\"]:" + std::to_string(i) + ": in function";
  {
    auto file = std::make_shared<FileSink>(path);
    ASSERT_TRUE(file->ok());
    ScopedLogCapture capture;
    Log::add_sink(file);
    Log::info("frame loop started");
    for (int frame = 0; frame < 1800; ++frame) Log::exception("LuaException: Update: Main.lua:5: nil value", traceback);
    Log::info("frame loop stopped");
    for (int frame = 0; frame < 3; ++frame) Log::warning("last words");
    EXPECT_EQ(capture->count("nil value"), 1800u);
    Log::remove_sink(file);  // removing a sink writes what it held back
  }
  std::string text = read_file(path);
  EXPECT_LT(text.size(), 4u * traceback.size()) << text.substr(0, 2000);
  EXPECT_NE(text.find("[exception] LuaException: Update: Main.lua:5: nil value\n" + traceback), std::string::npos);
  EXPECT_NE(text.find("nil value … repeated 1000 times"), std::string::npos);
  EXPECT_NE(text.find("nil value … repeated 799 times"), std::string::npos);
  EXPECT_NE(text.find("[log] frame loop stopped"), std::string::npos);
  EXPECT_NE(text.find("[warning] last words … repeated 2 times"), std::string::npos) << text;
}

}  // namespace
}  // namespace sprout::engine
