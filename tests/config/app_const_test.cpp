// AppConst and the configuration record: what "config.json" texts turn into, and the load line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_const.h"
#include "engine/core/log.h"

namespace sprout {
namespace {

using engine::LogKind;
using engine::ScopedLogCapture;

class AppConstTest : public ::testing::Test {
 protected:
  void SetUp() override { AppConst::Reset(); }
  void TearDown() override { AppConst::Reset(); }
  ScopedLogCapture log_;
};

struct ConfigCase {
  const char* name;
  std::string text;
  bool accepted;
  Config expected;    // the record after SetConfig (for rejected texts: the record before it)
  int warnings = 0;   // fields reported as kept at their default
};

Config make(int wrap, int res, bool pre, bool local, std::string ios, std::string android) {
  Config c;
  c.wrapVersion = wrap;
  c.resVersion = res;
  c.prelaunch = pre;
  c.testLocalUrl = local;
  c.iosLocalPro = std::move(ios);
  c.androidLocalPro = std::move(android);
  return c;
}

// Catches fields read under the wrong key or type, absent keys not keeping defaults, wrapped
// 32-bit values, and damaged texts replacing the record instead of being refused.
TEST_F(AppConstTest, ConfigTextsTable) {
  AppConst::set_test_mode_query([] { return false; });  // keep prelaunch out of this table
  const std::vector<ConfigCase> cases = {
      {"all fields",
       R"({"wrapVersion":12,"resVersion":7,"prelaunch":true,"testLocalUrl":true,"iosLocalPro":"a,b","androidLocalPro":"c"})",
       true, make(12, 7, true, true, "a,b", "c")},
      {"empty object keeps defaults", "{}", true, make(0, 0, false, false, "", "")},
      {"absent keys keep defaults", R"({"resVersion":3})", true, make(0, 3, false, false, "", "")},
      {"unknown keys ignored", R"({"wrapVersion":2,"other":[1,2],"nested":{"a":1}})", true,
       make(2, 0, false, false, "", "")},
      {"null keeps default", R"({"wrapVersion":null,"iosLocalPro":null})", true, make(0, 0, false, false, "", "")},
      {"negative version", R"({"wrapVersion":-4})", true, make(-4, 0, false, false, "", "")},
      {"int32 limits", R"({"wrapVersion":2147483647,"resVersion":-2147483648})", true,
       make(2147483647, -2147483648, false, false, "", "")},
      {"beyond 32 bits keeps default", R"({"wrapVersion":2147483648,"resVersion":5})", true,
       make(0, 5, false, false, "", ""), 1},
      {"version as string", R"({"wrapVersion":"12","resVersion":1})", true, make(0, 1, false, false, "", ""), 1},
      {"version with fraction", R"({"wrapVersion":1.5})", true, make(0, 0, false, false, "", ""), 1},
      {"bool as number", R"({"prelaunch":1,"testLocalUrl":"true"})", true, make(0, 0, false, false, "", ""), 2},
      {"list as array", R"({"androidLocalPro":["a","b"]})", true, make(0, 0, false, false, "", ""), 1},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF{\"resVersion\":9}", true, make(0, 9, false, false, "", "")},
      {"unicode names kept", R"({"androidLocalPro":"caf\u00e9,\u732b"})", true,
       make(0, 0, false, false, "", "caf\xC3\xA9,\xE7\x8C\xAB")},
      {"not JSON", "wrapVersion=3", false, make(0, 0, false, false, "", "")},
      {"truncated", R"({"wrapVersion":3,)", false, make(0, 0, false, false, "", "")},
      {"trailing comma", R"({"wrapVersion":3,})", false, make(0, 0, false, false, "", "")},
      {"array document", "[1,2]", false, make(0, 0, false, false, "", "")},
      {"empty text", "", false, make(0, 0, false, false, "", "")},
      {"NUL inside", std::string("{\"resVersion\":1}\0x", 18), false, make(0, 0, false, false, "", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppConst::Reset();
    AppConst::set_test_mode_query([] { return false; });
    log_->clear();
    EXPECT_EQ(AppConst::SetConfig(c.text), c.accepted);
    EXPECT_EQ(AppConst::config(), c.expected);
    size_t warnings = 0;
    for (const auto& e : log_->entries()) warnings += e.kind == LogKind::Warning ? 1 : 0;
    EXPECT_EQ(warnings, static_cast<size_t>(c.warnings));
    if (!c.accepted) {
      EXPECT_TRUE(log_->contains("config.json is not usable"));
    }
  }
}

// Catches a damaged text wiping a configuration that was loaded before it.
TEST_F(AppConstTest, RejectedTextKeepsThePreviousRecord) {
  ASSERT_TRUE(AppConst::SetConfig(R"({"wrapVersion":5,"resVersion":6,"androidLocalPro":"x"})"));
  EXPECT_FALSE(AppConst::SetConfig("{oops"));
  EXPECT_EQ(AppConst::wrapVersion(), 5);
  EXPECT_EQ(AppConst::resVersion(), 6);
  EXPECT_EQ(AppConst::getAndroidLocalPro(), "x");
  // A second accepted text replaces the record whole: absent keys go back to defaults.
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":1})"));
  EXPECT_EQ(AppConst::wrapVersion(), 0);
  EXPECT_EQ(AppConst::getAndroidLocalPro(), "");
}

// Catches the prelaunch rule applied without test mode, skipped with it, or the SDK asked
// when prelaunch is off.
TEST_F(AppConstTest, PrelaunchForcesWrapVersionOnlyInTestMode) {
  struct Case {
    bool prelaunch;
    bool test_mode;
    int expected_wrap;
    bool asks_sdk;
  };
  for (const Case& c : {Case{true, true, 0, true}, Case{true, false, 42, true}, Case{false, true, 42, false},
                        Case{false, false, 42, false}}) {
    SCOPED_TRACE(testing::Message() << "prelaunch " << c.prelaunch << " test mode " << c.test_mode);
    int asked = 0;
    AppConst::set_test_mode_query([&] {
      ++asked;
      return c.test_mode;
    });
    ASSERT_TRUE(AppConst::SetConfig(std::string(R"({"wrapVersion":42,"prelaunch":)") +
                                    (c.prelaunch ? "true" : "false") + "}"));
    EXPECT_EQ(AppConst::wrapVersion(), c.expected_wrap);
    EXPECT_EQ(AppConst::isPrelaunch(), c.prelaunch);
    EXPECT_EQ(asked > 0, c.asks_sdk);
  }
}

// Catches a default test-mode answer other than the SDK's off-device one (true).
TEST_F(AppConstTest, DefaultTestModeAnswerIsTrue) {
  ASSERT_TRUE(AppConst::SetConfig(R"({"wrapVersion":42,"prelaunch":true})"));
  EXPECT_EQ(AppConst::wrapVersion(), 0);
}

// Catches a load line whose labels, spacing or boolean spelling differ from what log readers
// and the scripts' tooling match on.
TEST_F(AppConstTest, LoadLineIsExact) {
  AppConst::set_test_mode_query([] { return false; });
  ASSERT_TRUE(AppConst::SetConfig(
      R"({"wrapVersion":3,"resVersion":4,"prelaunch":true,"testLocalUrl":false,"iosLocalPro":"a,b","androidLocalPro":""})"));
  EXPECT_TRUE(log_->contains(
      "wrapVersion:3     resVersion:4   isPrelaunch:True   testLocalUrl:False  iosLocalPro:a,b  androidLocalPro:"));
  // The line shows the record after the prelaunch rule.
  AppConst::set_test_mode_query([] { return true; });
  ASSERT_TRUE(AppConst::SetConfig(R"({"wrapVersion":3,"prelaunch":true,"testLocalUrl":true})"));
  EXPECT_TRUE(log_->contains(
      "wrapVersion:0     resVersion:0   isPrelaunch:True   testLocalUrl:True  iosLocalPro:  androidLocalPro:"));
}

// Catches initial state that differs from a fresh process: versions, lists, switches.
TEST_F(AppConstTest, StateBeforeAnyConfiguration) {
  EXPECT_EQ(AppConst::wrapVersion(), 0);
  EXPECT_EQ(AppConst::resVersion(), 0);
  EXPECT_FALSE(AppConst::isPrelaunch());
  EXPECT_EQ(AppConst::getIosLocalPro(), "");
  EXPECT_EQ(AppConst::getAndroidLocalPro(), "");
  EXPECT_FALSE(AppConst::UpdateMode);
  EXPECT_TRUE(AppConst::DebugMode);
  EXPECT_TRUE(AppConst::LuaBundleMode());
  EXPECT_FALSE(AppConst::LuaByteMode);
}

}  // namespace
}  // namespace sprout
