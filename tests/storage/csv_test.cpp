// The CSV decoder's line and quote rules, as one table of texts and the rows they give.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/csv.h"

namespace sprout {
namespace {

using Rows = std::vector<CsvRow>;

// Catches rows split or joined at the wrong characters, lost empty fields, quotes kept or
// dropped wrongly, and a trailing row break adding a row.
TEST(Csv, DecodesRowsAndFields) {
  struct Case {
    std::string text;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a,b\r\nc", {{"a", "b"}, {"c"}}},
      {"a,", {{"a", ""}}},
      {",", {{"", ""}}},
      {"a,b\r\n", {{"a", "b"}}},
      {"a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
      {"a\rb", {{"a"}, {"b"}}},
      {"a\r\rb", {{"a"}, {""}, {"b"}}},
      {"a\nb,c", {{"a\nb", "c"}}},
      {"a\n", {{"a\n"}}},
      {"\"x,y\",z", {{"x,y", "z"}}},
      {"\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
      {"\"two\r\nlines\",b\r\nc", {{"two\r\nlines", "b"}, {"c"}}},
      {"ab\"c\",d", {{"ab\"c\"", "d"}}},
      {"\"open", {{"open"}}},
      {"a,\"\"", {{"a", ""}}},
      {"\"\"", {}},
      {"\"q\"x", {{"qx"}}},
      {"1,2,3\r\n4,5,6\r\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"名字,年龄\r\n小明,5", {{"名字", "年龄"}, {"小明", "5"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(CSV::Decode(c.text), c.rows) << "text: \"" << c.text << '"';
}

}  // namespace
}  // namespace sprout
