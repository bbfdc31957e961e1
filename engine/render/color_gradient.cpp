// Evaluation scans the keys for the nearest one at or before the time and at or after it, so
// unsorted keys need no copy per call: a particle system evaluates once per particle a frame.
#include "engine/render/color_gradient.h"

#include <algorithm>
#include <cmath>

namespace sprout::engine {

namespace {

// The blend of the keys around t: value(key) of the nearest key on each side, linearly.
template <class Key, class Value, class Get>
Value blend(const std::vector<Key>& keys, float t, Value none, Get value) {
  if (keys.empty()) return none;
  const Key* before = nullptr;
  const Key* after = nullptr;
  for (const Key& k : keys) {
    if (k.time <= t && (!before || k.time >= before->time)) before = &k;
    if (k.time >= t && (!after || k.time < after->time)) after = &k;
  }
  if (!before) return value(*after);
  if (!after) return value(*before);
  float span = after->time - before->time;
  if (!(span > 0.0f)) return value(*before);
  float f = (t - before->time) / span;
  return value(*before) + (value(*after) - value(*before)) * f;
}

}  // namespace

Color ColorGradient::Evaluate(float time) const {
  float t = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
  Color c = blend(colorKeys, t, Color::white(), [](const GradientColorKey& k) { return k.color; });
  c.a = blend(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return c;
}

}  // namespace sprout::engine
