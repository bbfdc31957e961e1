// The progress an operation of the content updater reports: it never goes backwards (a retry
// that starts a file afresh, or a step that reports less than the one before, holds the figure
// where it was) and reaches 1 exactly once, when the operation has finished.
#pragma once

#include <optional>

namespace sprout {

class HonestProgress {
 public:
  // A new operation: the figure starts again from 0.
  void restart();
  // The figure to report for `fraction`, or nothing when it would not move forward. 1 and
  // more are held back for finish().
  std::optional<float> step(float fraction);
  // 1 the first time after restart(), nothing afterwards.
  std::optional<float> finish();

 private:
  float last_ = -1.f;
  bool finished_ = false;
};

}  // namespace sprout
