// The engine's random generator: the same seed gives the same run, and the ranges keep their
// ends as callers rely on.
#include "engine/core/random.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace sprout::engine {
namespace {

std::vector<uint64_t> draws(Random& r, int n) {
  std::vector<uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.next());
  return out;
}

// Catches: a seed that does not fix the sequence (state left over from earlier draws), or
// seeds that collapse onto one sequence (0 and 1 alike).
TEST(RandomTest, SeedFixesTheSequence) {
  Random a(42), b(7);
  std::vector<uint64_t> first = draws(a, 16);
  draws(b, 5);
  b.set_seed(42);
  EXPECT_EQ(draws(b, 16), first);
  a.set_seed(42);
  EXPECT_EQ(draws(a, 16), first);
  EXPECT_EQ(a.seed(), 42u);
  Random zero(0), one(1);
  EXPECT_NE(draws(zero, 4), draws(one, 4));
  EXPECT_NE(zero.next(), 0u);  // a zero seed still gives a mixed state
}

// Catches: an off-by-one at either end of the integer and float ranges, and reversed bounds
// drawing outside them.
TEST(RandomTest, RangesKeepTheirEnds) {
  struct Case {
    int min, max;
    std::set<int> expected;
  };
  const Case cases[] = {
      {0, 3, {0, 1, 2}},     // max excluded
      {3, 0, {1, 2, 3}},     // reversed: (max, min]
      {5, 5, {5}},           // equal bounds
      {-2, 1, {-2, -1, 0}},  // negatives
  };
  Random r(3);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(r.range(c.min, c.max));
    EXPECT_EQ(seen, c.expected) << c.min << ".." << c.max;
  }
  EXPECT_EQ(r.range(INT32_MIN, INT32_MIN + 1), INT32_MIN);  // no overflow at the limits
  for (int i = 0; i < 1000; ++i) {
    float f = r.range(-1.0f, 2.0f);
    EXPECT_TRUE(f >= -1.0f && f <= 2.0f) << f;
    float v = r.value();
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    float reversed = r.range(2.0f, -1.0f);
    EXPECT_TRUE(reversed >= -1.0f && reversed <= 2.0f) << reversed;
  }
  EXPECT_EQ(r.below(0), 0u);
}

// Catches: the shared generator not being one generator (a reseed that callers do not see).
TEST(RandomTest, SharedGeneratorIsOne) {
  Random::shared().set_seed(99);
  uint64_t x = Random::shared().next();
  Random fresh(99);
  EXPECT_EQ(x, fresh.next());
}

}  // namespace
}  // namespace sprout::engine
