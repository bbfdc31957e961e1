#include "engine/core/text.h"

#include <string>

#include <gtest/gtest.h>

namespace sprout::engine {
namespace {

// Guards the shared helpers that file lists, headers and log lines rely on: every whitespace kind
// trimmed at both ends, ASCII-only lowering, and log text that can neither break a line nor grow
// without bound.
TEST(Text, TrimLowerPrefixPrintable) {
  EXPECT_EQ(trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(ascii_lower("MiXeD-\xc3\x84.Zip"), "mixed-\xc3\x84.zip");
  EXPECT_TRUE(starts_with_nocase("JAR:file:///x", "jar:FILE:"));
  EXPECT_FALSE(starts_with_nocase("ja", "jar:"));

  struct Case {
    std::string in;
    size_t limit;
    bool keep_line_breaks;
    std::string out;
  };
  const Case cases[] = {
      {"plain", std::string::npos, false, "plain"},
      {std::string("a\0b\x7f\n\t", 6), std::string::npos, false, "a\\x00b\\x7f\\x0a\\x09"},
      {"line\n\tnext\r", std::string::npos, true, "line\n\tnext\\x0d"},
      {"abcdef", 3, false, "abc..."},
      {"abc", 3, false, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in, c.limit, c.keep_line_breaks), c.out) << c.in;
}

}  // namespace
}  // namespace sprout::engine
