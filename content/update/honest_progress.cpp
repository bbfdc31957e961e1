/*
 * Lets a fraction through only when it exceeds the last one reported since restart().
 */
#include "content/update/honest_progress.h"

#include <algorithm>
#include <cmath>

namespace sprout {

void HonestProgress::restart() {
  last_ = -1.f;
  finished_ = false;
}

std::optional<float> HonestProgress::step(float fraction) {
  // A NaN stored in last_ would make every later comparison false, letting progress fall.
  if (finished_ || std::isnan(fraction) || fraction >= 1.f) return std::nullopt;
  fraction = std::max(fraction, 0.f);
  if (fraction <= last_) return std::nullopt;
  last_ = fraction;
  return fraction;
}

std::optional<float> HonestProgress::finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  last_ = 1.f;
  return 1.f;
}

}  // namespace sprout
