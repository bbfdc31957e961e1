// The exception reporter: what reaches the SDK for a logged or unhandled exception, in test
// mode and not, and that reporting never feeds on itself.
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "platform/native_bridge.h"
#include "platform/report.h"
#include "tests/platform/platform_fixture.h"

namespace sprout::test {
namespace {

using engine::Log;
using platform::Report;

class ReportTest : public PlatformTest {
 protected:
  // A device build whose SDK answers isDebug with `test_mode`, with a started Report.
  Report* start_report(bool test_mode) {
    use_device(true);
    sdk_->set_answer("isDebug", test_mode);
    Report* r = engine::GameObject::create("Reporter")->add_component<Report>();
    run_frames(1);
    sdk_->clear_calls();
    return r;
  }
  std::string stack_of(size_t n) {
    std::string s;
    while (s.size() < n) s += "Sprout.Game.Toy.Step () (at Game/Toy.cs:" + std::to_string(s.size()) + ")\n";
    return s.substr(0, n);
  }
};

// Catches the analytics event missing, carrying the whole stack, or the crash record getting
// the wrong name, message or stack.
TEST_F(ReportTest, OutsideTestModeReportsEventAndCrashRecord) {
  Report* r = start_report(false);
  EXPECT_FALSE(r->isTest());
  std::string stack = stack_of(150);
  Log::exception("NullReferenceException: Object reference not set", stack);
  ASSERT_EQ(sdk_->calls().size(), 2u);
  const auto& event = sdk_->calls()[0];
  EXPECT_EQ(event.method, "sendEventByMap");
  ASSERT_EQ(event.args.size(), 2u);
  EXPECT_EQ(std::get<std::string>(event.args[0]), "exception");
  EXPECT_EQ(std::get<platform::JavaStringMap>(event.args[1]),
            (platform::JavaStringMap{{"stackTrace", stack.substr(0, 99)}}));
  const auto& rec = sdk_->calls()[1];
  EXPECT_EQ(rec.method, "recordEngineException");
  ASSERT_EQ(rec.args.size(), 3u);
  EXPECT_EQ(std::get<std::string>(rec.args[0]), "NullReferenceException");
  EXPECT_EQ(std::get<std::string>(rec.args[1]), "Object reference not set");
  EXPECT_EQ(std::get<std::string>(rec.args[2]), stack);
}

// Catches test mode still sending analytics, or the toast missing the stack.
TEST_F(ReportTest, TestModeShowsAToastAndReportsNothing) {
  Report* r = start_report(true);
  EXPECT_TRUE(r->isTest());
  Log::exception("IOException: disk full", "Sprout.A.B () (at x/A.cs:1)");
  EXPECT_EQ(rendered_calls(), std::vector<std::string>{
                                  R"x(InternalInterfaceManager.makeToast ["IOException: disk full\nSprout.A.B () (at x/A.cs:1)"] (Ljava/lang/String;)V)x"});
}

// Catches errors and warnings being reported as exceptions.
TEST_F(ReportTest, OnlyExceptionsAreReported) {
  start_report(false);
  Log::error("Failure: something");
  Log::warning("Careful: something");
  Log::info("Note: something");
  EXPECT_TRUE(sdk_->calls().empty());
}

// Catches a failing report being reported again (an endless loop on a device).
TEST_F(ReportTest, FailureWhileReportingIsNotReported) {
  start_report(false);
  sdk_->set_throw("recordEngineException", "java.lang.IllegalStateException: no crash service");
  EXPECT_NO_THROW(Log::exception("ArgumentException: bad", "stack"));
  EXPECT_EQ(sdk_->count("sendEventByMap"), 1u);
  EXPECT_EQ(sdk_->count("recordEngineException"), 1u);
  EXPECT_TRUE((*log_).contains("Report>>could not report an exception"));
  run_frames(2);
  EXPECT_EQ(sdk_->count("sendEventByMap"), 1u);
}

// A bridge that logs an exception from inside a call, as a broken SDK glue layer might.
class LoggingBridge : public platform::NativeBridge {
 public:
  explicit LoggingBridge(std::shared_ptr<platform::FakeSdk> inner) : inner_(std::move(inner)) {}
  platform::JavaObject get_static_object(const std::string& c, const std::string& f) override {
    return inner_->get_static_object(c, f);
  }
  platform::JavaObject current_activity() override { return inner_->current_activity(); }
  platform::JavaValue call(const platform::JavaObject& t, const std::string& m, platform::JavaType r,
                           const std::vector<platform::JavaArg>& a) override {
    if (m == "sendEventByMap") Log::exception("InnerException: logged while reporting", "");
    return inner_->call(t, m, r, a);
  }

 private:
  std::shared_ptr<platform::FakeSdk> inner_;
};

// Catches an exception logged during a report starting a second, nested report.
TEST_F(ReportTest, ExceptionLoggedWhileReportingIsNotReported) {
  Report* r = start_report(false);
  platform::set_native_bridge(std::make_shared<LoggingBridge>(sdk_));
  r->OnUnhandledException(std::make_exception_ptr(std::runtime_error("disk full")));
  EXPECT_EQ(sdk_->count("sendEventByMap"), 1u);
  ASSERT_EQ(sdk_->count("recordEngineException"), 1u);
  const auto* rec = sdk_->last("recordEngineException");
  // The type's scopes are joined with dots, so its "::" does not split the name.
  EXPECT_EQ(std::get<std::string>(rec->args[0]), "std.runtime_error");
  EXPECT_EQ(std::get<std::string>(rec->args[1]), "disk full");
  EXPECT_TRUE((*log_).contains("InnerException: logged while reporting"));
}

// Catches exceptions logged on a worker thread being lost or reported off the main thread.
TEST_F(ReportTest, ExceptionFromAnotherThreadIsReportedOnTheMainThread) {
  start_report(false);
  std::thread([] { Log::exception("WorkerException: zip broken", "job stack"); }).join();
  EXPECT_TRUE(sdk_->calls().empty());
  run_frames(1);
  EXPECT_EQ(sdk_->count("recordEngineException"), 1u);
}

// Catches a destroyed reporter still reporting.
TEST_F(ReportTest, DestroyedReporterStopsReporting) {
  Report* r = start_report(false);
  r->game_object().destroy();
  run_frames(1);
  Log::exception("LateException: after", "");
  EXPECT_TRUE(sdk_->calls().empty());
}

// Catches a handler that fails every frame sending an SDK report per frame: the same
// exception goes out at most once a second, and the next report counts what was held back.
TEST_F(ReportTest, RepeatsOfOneExceptionAreReportedOnceASecondWithACount) {
  start_report(false);
  const std::string stack = "Sprout.Game.Toy.Update () (at Game/Toy.lua:3)";
  for (int i = 0; i < 60; ++i) {  // half a second of frames at 120 a second
    Log::exception("LuaException: attempt to index a nil value", stack);
    Log::exception("LuaException: another fault", stack);
    engine().run_seconds(1.0 / 120);
  }
  EXPECT_EQ(sdk_->count("sendEventByMap"), 2u);
  EXPECT_EQ(sdk_->count("recordEngineException"), 2u);
  engine().run_seconds(0.6);
  sdk_->clear_calls();
  Log::exception("LuaException: attempt to index a nil value", stack);
  ASSERT_EQ(sdk_->count("sendEventByMap"), 1u);
  // 59 held back, and this one.
  EXPECT_EQ(std::get<platform::JavaStringMap>(sdk_->calls()[0].args[1]),
            (platform::JavaStringMap{{"stackTrace", stack}, {"count", "60"}}));
  ASSERT_EQ(sdk_->count("recordEngineException"), 1u);
  // A different stack is a different exception.
  Log::exception("LuaException: attempt to index a nil value", "Sprout.Other () (at Other.lua:1)");
  EXPECT_EQ(sdk_->count("recordEngineException"), 2u);
}

// Catches the test-mode toast escaping the limit (a toast per frame).
TEST_F(ReportTest, RepeatedToastsInTestModeAreLimitedToo) {
  start_report(true);
  for (int i = 0; i < 30; ++i) {
    Log::exception("IOException: disk full", "stack");
    engine().run_seconds(1.0 / 60);
  }
  EXPECT_EQ(sdk_->count("makeToast"), 1u);
}

// Catches the name/message split at the wrong colon, untrimmed, or without the fallback.
TEST(ReportSplitTest, NameAndMessage) {
  struct Case {
    const char* text;
    const char* name;
    const char* message;
  } cases[] = {
      {"NullReferenceException: Object reference not set", "NullReferenceException", "Object reference not set"},
      {"  KeyNotFoundException :  key 'a:b' missing  ", "KeyNotFoundException", "key 'a:b' missing"},
      {"no colon here", "Exception", "no colon here"},
      {":leading", "", "leading"},
      {"trailing:", "trailing", ""},
  };
  for (const auto& c : cases) {
    auto [name, message] = Report::SplitNameAndMessage(c.text);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

// Catches the stack cut mid-character (invalid text for the SDK) or at the wrong length.
TEST(ReportSplitTest, FirstCharactersCountsCharactersNotBytes) {
  EXPECT_EQ(Report::FirstCharacters("short", 99), "short");
  EXPECT_EQ(Report::FirstCharacters(std::string(120, 'x'), 99), std::string(99, 'x'));
  std::string wide;
  for (int i = 0; i < 120; ++i) wide += "栈";
  std::string cut = Report::FirstCharacters(wide, 99);
  EXPECT_EQ(cut.size(), 99u * 3);
  EXPECT_EQ(Report::FirstCharacters("ab\xE6", 99), "ab");  // a truncated sequence is dropped
}

}  // namespace
}  // namespace sprout::test
