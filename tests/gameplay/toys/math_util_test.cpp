// MathUtil: rectangle overlap after normalising negative sizes, and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gameplay/toys/math_util.h"

namespace sprout {
namespace {

using engine::Rect;

// Guards the overlap test and its normalisation: a comparison with >= instead of >, a flip
// that forgets to move the origin, or one that leaves the caller's rectangle unnormalised.
TEST(MathUtil, IntersectCases) {
  struct Case {
    const char* what;
    Rect a, b;
    bool expected;
    Rect a_after;
  };
  const Case cases[] = {
      {"overlapping", {0, 0, 2, 2}, {1, 1, 2, 2}, true, {0, 0, 2, 2}},
      {"touching along an edge", {0, 0, 2, 2}, {2, 0, 2, 2}, false, {0, 0, 2, 2}},
      {"touching along the top", {0, 0, 2, 2}, {0, 2, 2, 2}, false, {0, 0, 2, 2}},
      {"apart", {0, 0, 1, 1}, {5, 5, 1, 1}, false, {0, 0, 1, 1}},
      {"inside", {0, 0, 10, 10}, {4, 4, 1, 1}, true, {0, 0, 10, 10}},
      {"negative width", {3, 0, -2, 1}, {0, 0, 1.5f, 1}, true, {1, 0, 2, 1}},
      {"negative width just touching", {3, 0, -2, 1}, {0, 0, 1, 1}, false, {1, 0, 2, 1}},
      {"negative height", {0, 5, 1, -4}, {0, 0, 1, 1.5f}, true, {0, 1, 1, 4}},
  };
  for (const Case& c : cases) {
    Rect a = c.a, b = c.b;
    EXPECT_EQ(MathUtil::Intersect(a, b), c.expected) << c.what;
    EXPECT_EQ(a, c.a_after) << c.what;
    Rect a2 = c.a, b2 = c.b;
    EXPECT_EQ(MathUtil::Intersect(b2, a2), c.expected) << c.what << " (swapped)";
  }
}

// Guards the shuffle: every element exactly once (none lost or doubled), an empty array
// stays empty, and the input is left as it was.
TEST(MathUtil, RandomSortKeepsEveryElementOnce) {
  EXPECT_TRUE(MathUtil::RandomSort(std::vector<int>{}).empty());
  std::vector<std::string> items;
  for (int i = 0; i < 50; ++i) items.push_back("item" + std::to_string(i));
  const auto before = items;
  auto shuffled = MathUtil::RandomSort(items);
  EXPECT_EQ(items, before);
  ASSERT_EQ(shuffled.size(), items.size());
  std::sort(shuffled.begin(), shuffled.end());
  auto sorted = items;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(shuffled, sorted);
}

}  // namespace
}  // namespace sprout
