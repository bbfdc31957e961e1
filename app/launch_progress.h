// The launch's loading bar as numbers: a value that only moves forward, toward a target, at a
// speed set so that the target is reached in a given time. The launch controller owns one and
// steps it every frame with the frame time.
#pragma once

#include <string>

namespace sprout {

struct LaunchProgress {
  float progress = 0;        // the value shown, 0 to 1
  float targetProgress = 0;  // the value the bar moves toward
  float progressSpeed = 0;   // units of progress per second

  // Heads for `target`, arriving after `seconds`. A target below the current value gives a
  // negative speed, which leaves the bar where it is.
  void SetProgress(float target, float seconds);
  // One frame of `delta` seconds; true when the bar moved (and its label must be rewritten).
  bool step(float delta);

  // The label for a value: the percentage truncated toward zero, "37%".
  static std::string label(float progress);
};

}  // namespace sprout
