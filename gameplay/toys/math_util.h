// MathUtil: rectangle overlap and shuffling for the mini-games' scripts.
#pragma once

#include <random>
#include <vector>

#include "engine/render/rect.h"

namespace sprout {

class MathUtil {
 public:
  // A negative width moves x by the width and makes it positive; the same for height and y.
  static void FlipNegative(engine::Rect& r);
  // Normalises both rectangles in place (the caller sees them so), then whether they overlap;
  // rectangles that only touch along an edge do not.
  static bool Intersect(engine::Rect& a, engine::Rect& b);
  // A new array of the same elements in a random order, from a freshly seeded generator.
  template <class T>
  static std::vector<T> RandomSort(const std::vector<T>& items) {
    std::vector<T> out;
    out.reserve(items.size());
    std::vector<bool> used(items.size(), false);
    std::mt19937 rng{std::random_device{}()};
    // Draws until every index is taken, as content expects of this shuffle; the draws that hit
    // a taken index are skipped, so the last few elements cost a few draws each.
    while (out.size() < items.size()) {
      size_t i = std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng);
      if (used[i]) continue;
      used[i] = true;
      out.push_back(items[i]);
    }
    return out;
  }
};

}  // namespace sprout
