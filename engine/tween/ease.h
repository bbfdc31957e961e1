// Easing curves for value tweens, numbered as content stores them (linear is 1).
#pragma once

namespace sprout::engine {

enum class Ease : int {
  Unset = 0,  // the tween runner's default ease
  Linear = 1,
  InSine = 2, OutSine = 3, InOutSine = 4,
  InQuad = 5, OutQuad = 6, InOutQuad = 7,
  InCubic = 8, OutCubic = 9, InOutCubic = 10,
  InQuart = 11, OutQuart = 12, InOutQuart = 13,
  InQuint = 14, OutQuint = 15, InOutQuint = 16,
  InExpo = 17, OutExpo = 18, InOutExpo = 19,
  InCirc = 20, OutCirc = 21, InOutCirc = 22,
  InElastic = 23, OutElastic = 24, InOutElastic = 25,
  InBack = 26, OutBack = 27, InOutBack = 28,
  InBounce = 29, OutBounce = 30, InOutBounce = 31,
};

// The eased fraction for a time fraction t in [0, 1]; 0 maps to 0 and 1 to 1 for every ease
// (back and elastic overshoot in between). Unknown numbers ease linearly.
float evaluate_ease(Ease ease, float t);

}  // namespace sprout::engine
