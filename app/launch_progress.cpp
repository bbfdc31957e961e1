// The forward-only bar. Float arithmetic on purpose: the label's truncation follows the
// single-precision values the content was tuned with (0.29 shows as 29%, not 28%).
#include "app/launch_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sprout {

void LaunchProgress::SetProgress(float target, float seconds) {
  targetProgress = target;
  float distance = target - progress;
  if (seconds != 0.0f) {
    progressSpeed = distance / seconds;
  } else if (distance != 0.0f) {
    // No time at all: the next frame with any time in it arrives.
    progressSpeed = std::copysign(std::numeric_limits<float>::infinity(), distance);
  } else {
    progressSpeed = 0.0f;
  }
}

bool LaunchProgress::step(float delta) {
  float candidate = progress + progressSpeed * delta;
  // A NaN candidate (an infinite speed in a frame without time) compares false: no move.
  if (!(progress < candidate)) return false;
  progress = std::min(targetProgress, candidate);
  return true;
}

std::string LaunchProgress::label(float progress) {
  float percent = progress * 100.0f;
  if (!std::isfinite(percent)) return "0%";
  return std::to_string(static_cast<long long>(std::trunc(percent))) + "%";
}

}  // namespace sprout
