// The text forms of typed values: what is written reads back equal, and the forms older
// databases hold read as they were meant.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/stored_text.h"

namespace sprout::stored_text {
namespace {

// Catches doubles written with too few digits (15 do not round-trip) or in a form the reader
// does not take back.
TEST(StoredText, DoublesRoundTripInTheShortestForm) {
  struct Case {
    double value;
    const char* text;  // null: only the round trip is checked
  };
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {5, "5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e20, "1e+20"},
      {123456789012345678.0, nullptr},
      {5e-324, nullptr},
      {std::numeric_limits<double>::max(), nullptr},
      {-0.0, "-0"},
  };
  for (const Case& c : cases) {
    std::string text = format(c.value);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    auto back = parse_double(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, c.value) << text;
    EXPECT_EQ(std::signbit(*back), std::signbit(c.value)) << text;
  }
}

// Catches floats widened to double digits ("0.100000001") or not reading back equal.
TEST(StoredText, FloatsRoundTripInTheShortestForm) {
  for (float v : {0.1f, 3.4028235e38f, 1e-45f, -7.25f, 16777217.0f}) {
    std::string text = format(v);
    auto back = parse_float(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, v) << text;
  }
  EXPECT_EQ(format(0.1f), "0.1");
}

// Catches special values written in a form neither side reads back.
TEST(StoredText, SpecialValuesReadBack) {
  EXPECT_EQ(format(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(format(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(format(std::nan("")), "NaN");
  EXPECT_TRUE(std::isinf(*parse_double("Infinity")));
  EXPECT_LT(*parse_double("-Infinity"), 0);
  EXPECT_TRUE(std::isnan(*parse_double("NaN")));
  EXPECT_TRUE(std::isinf(*parse_float("-Infinity")));
}

// Catches texts that older writers produced (15 or 7 significant digits, upper-case exponent,
// padding, a leading "+") failing to read, and texts that are not numbers being taken as one.
TEST(StoredText, ParsesOlderFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<double> as_double;
    std::optional<int64_t> as_int64;
    std::optional<int32_t> as_int32;
  };
  const std::vector<Case> cases = {
      {"1.23456789012346E+15", 1.23456789012346e15, std::nullopt, std::nullopt},
      {"1E-05", 1e-5, std::nullopt, std::nullopt},
      {"3.402823E+38", 3.402823e38, std::nullopt, std::nullopt},
      {" 42 ", 42, 42, 42},
      {"+7", 7, 7, 7},
      {"-2147483648", -2147483648.0, -2147483648LL, INT32_MIN},
      {"2147483648", 2147483648.0, 2147483648LL, std::nullopt},
      {"9223372036854775807", 9223372036854775807.0, INT64_MAX, std::nullopt},
      {"9223372036854775808", 9223372036854775808.0, std::nullopt, std::nullopt},
      {"1.5", 1.5, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt, std::nullopt},
      {"+-3", std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_double(c.text), c.as_double) << '"' << c.text << '"';
    EXPECT_EQ(parse_int64(c.text), c.as_int64) << '"' << c.text << '"';
    EXPECT_EQ(parse_int32(c.text), c.as_int32) << '"' << c.text << '"';
  }
}

// Catches a boolean read as true for anything but "1".
TEST(StoredText, BooleansAreOneAndZero) {
  EXPECT_EQ(format(true), "1");
  EXPECT_EQ(format(false), "0");
  for (const char* text : {"0", "", "true", "True", "01", " 1", "2"}) {
    EXPECT_FALSE(parse_bool(text)) << text;
  }
  EXPECT_TRUE(parse_bool("1"));
}

}  // namespace
}  // namespace sprout::stored_text
