// Util's conversions, random numbers, identifiers and time stamps.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "lua/util/util.h"

namespace sprout {
namespace {

// Catches truncation instead of banker's rounding, and numeric strings read differently from
// numbers.
TEST(UtilConvert, IntAndLongRoundHalfToEvenForNumbersAndText) {
  struct Case {
    double number;
    const char* text;
    int64_t expected;
  };
  const Case cases[] = {
      {0.5, "0.5", 0},     {1.5, "1.5", 2},       {2.5, " 2.5 ", 2},  {-0.5, "-0.5", 0},
      {-1.5, "-1.5", -2},  {2.4999, "2.4999", 2}, {2.5001, "+2.5001", 3}, {-7, "-7", -7},
      {1e3, "1e3", 1000},  {42, "\t42\n", 42},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util::Int(c.number), c.expected) << c.number;
    EXPECT_EQ(Util::Int(std::string_view(c.text)), c.expected) << c.text;
    EXPECT_EQ(Util::Long(c.number), c.expected) << c.number;
    EXPECT_EQ(Util::Long(std::string_view(c.text)), c.expected) << c.text;
  }
}

// Catches the edges of each type being off by one, and whole-number text going through a double
// (which loses the low bits of large values).
TEST(UtilConvert, RangeEdgesAndExactLongText) {
  EXPECT_EQ(Util::Int(2147483647.0), 2147483647);
  EXPECT_EQ(Util::Int(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(Util::Int(2147483647.4), 2147483647);
  EXPECT_THROW(Util::Int(2147483647.5), std::out_of_range);
  EXPECT_THROW(Util::Int(std::string_view("2147483648")), std::out_of_range);
  EXPECT_THROW(Util::Int(-2147483649.0), std::out_of_range);
  EXPECT_EQ(Util::Long(std::string_view("9007199254740993")), 9007199254740993LL);
  EXPECT_EQ(Util::Long(std::string_view("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(Util::Long(std::string_view("9223372036854775807")), INT64_MAX);
  EXPECT_THROW(Util::Long(std::string_view("9223372036854775808")), std::out_of_range);
  EXPECT_THROW(Util::Long(9223372036854775808.0), std::out_of_range);
  EXPECT_THROW(Util::Int(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
  EXPECT_THROW(Util::Long(std::numeric_limits<double>::infinity()), std::out_of_range);
}

// Catches text that is no number being read as 0 or as a prefix ("12abc" as 12), and the
// special forms the C library accepts ("inf", "nan", hex).
TEST(UtilConvert, NonNumericTextIsAnError) {
  for (const char* text : {"", "  ", "abc", "12abc", "1 2", "--1", "+-1", "inf", "nan", "0x10", "1e", "+", "."}) {
    EXPECT_THROW(Util::Int(std::string_view(text)), std::invalid_argument) << "'" << text << "'";
    EXPECT_THROW(Util::Long(std::string_view(text)), std::invalid_argument) << "'" << text << "'";
    EXPECT_THROW(Util::Float(std::string_view(text)), std::invalid_argument) << "'" << text << "'";
  }
}

// Catches rounding in double instead of after the float conversion, and ties away from zero.
TEST(UtilConvert, FloatRoundsToTwoDecimalsHalfToEven) {
  EXPECT_EQ(Util::Float(3.14159), 3.14f);
  EXPECT_EQ(Util::Float(std::string_view("3.14159")), 3.14f);
  EXPECT_EQ(Util::Float(0.125), 0.12f);   // exact tie: to even
  EXPECT_EQ(Util::Float(0.375), 0.38f);   // exact tie: to even
  EXPECT_EQ(Util::Float(-2.675), -2.67f);  // 2.675f is just below the tie
  EXPECT_EQ(Util::Float(7), 7.0f);
  EXPECT_EQ(Util::Float(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Util::Float(-1e300), -std::numeric_limits<float>::infinity());
}

// Catches max being included, and an empty or reversed range misbehaving.
TEST(UtilRandom, RandomIntExcludesMaxAndCoversTheRange) {
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Util::RandomInt(0, 1), 0);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Util::RandomInt(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(Util::RandomInt(5, 5), 5);
  for (int i = 0; i < 200; ++i) {
    int v = Util::RandomInt(3, 0);  // reversed: (0, 3]
    ASSERT_GT(v, 0);
    ASSERT_LE(v, 3);
  }
  for (int i = 0; i < 200; ++i) {
    int v = Util::RandomInt(INT32_MIN, INT32_MAX);  // the span does not fit an int
    ASSERT_LT(v, INT32_MAX);
  }
}

// Catches values outside [min, max] and a constant result.
TEST(UtilRandom, RandomStaysInsideBothEnds) {
  std::set<float> seen;
  for (int i = 0; i < 1000; ++i) {
    float v = Util::Random(-1.5f, 2.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 2.5f);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 900u);
  EXPECT_EQ(Util::Random(2.0f, 2.0f), 2.0f);
  for (int i = 0; i < 100; ++i) {
    float v = Util::Random(1.0f, 0.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

// Catches the first "_" being used instead of the last.
TEST(UtilIds, UidIsWhatFollowsTheLastUnderscore) {
  EXPECT_EQ(Util::Uid("item_red_42"), "42");
  EXPECT_EQ(Util::Uid("plain"), "plain");
  EXPECT_EQ(Util::Uid("trailing_"), "");
  EXPECT_EQ(Util::Uid("_lead"), "lead");
  EXPECT_EQ(Util::Uid(""), "");
}

// Catches upper-case digits, wrong grouping and repeated identifiers.
TEST(UtilIds, GuidIsFreshLowerCaseAndGrouped) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string g = Util::GUID();
    ASSERT_EQ(g.size(), 36u);
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
}

// Catches seconds instead of milliseconds, and fractions or separators in the text.
TEST(UtilTime, TimeStringIsWholeMillisecondsSinceTheEpoch) {
  using namespace std::chrono;
  int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::string s = Util::GetTimeString();
  int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.find_first_not_of("0123456789"), std::string::npos) << s;
  int64_t v = std::stoll(s);
  EXPECT_GE(v, before);
  EXPECT_LE(v, after + 1);  // rounding may go up by one
}

}  // namespace
}  // namespace sprout
