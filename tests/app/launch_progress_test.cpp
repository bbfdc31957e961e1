#include "app/launch_progress.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Catches: a bar that moves backward, overshoots its target, or ignores the speed.
TEST(LaunchProgress, MovesForwardOnlyTowardTheTarget) {
  LaunchProgress bar;
  bar.SetProgress(0.2f, 10.0f);
  EXPECT_FLOAT_EQ(bar.progressSpeed, 0.02f);
  EXPECT_TRUE(bar.step(1.0f));
  EXPECT_FLOAT_EQ(bar.progress, 0.02f);
  EXPECT_TRUE(bar.step(100.0f));
  EXPECT_FLOAT_EQ(bar.progress, 0.2f);  // capped at the target

  // A lower target gives a negative speed: the bar stays.
  bar.SetProgress(0.1f, 0.5f);
  EXPECT_LT(bar.progressSpeed, 0.0f);
  EXPECT_FALSE(bar.step(0.25f));
  EXPECT_FLOAT_EQ(bar.progress, 0.2f);

  // The update phase's 0 after the sub-apps reached 0.4: no move, no label rewrite.
  bar.SetProgress(0.4f, 0.15f);
  bar.step(1.0f);
  ASSERT_FLOAT_EQ(bar.progress, 0.4f);
  bar.SetProgress(0.2f + 0.6f * 0.0f, 0.15f);
  EXPECT_FALSE(bar.step(1.0f / 60));
  EXPECT_FLOAT_EQ(bar.progress, 0.4f);
  // Once the update passes what is shown, the bar follows it again.
  bar.SetProgress(0.2f + 0.6f * 0.5f, 0.15f);
  EXPECT_TRUE(bar.step(1.0f));
  EXPECT_FLOAT_EQ(bar.progress, 0.5f);
}

// Catches: a frame without time (the first frame) moving the bar, or a zero duration dividing
// into NaN that sticks.
TEST(LaunchProgress, FramesWithoutTimeAndZeroDurations) {
  LaunchProgress bar;
  bar.SetProgress(0.8f, 0.5f);
  EXPECT_FALSE(bar.step(0.0f));
  bar.SetProgress(0.8f, 0.0f);
  EXPECT_FALSE(bar.step(0.0f));
  EXPECT_TRUE(bar.step(0.016f));
  EXPECT_FLOAT_EQ(bar.progress, 0.8f);
  bar.SetProgress(0.8f, 0.0f);  // already there
  EXPECT_FALSE(bar.step(0.016f));
}

// Catches: rounding instead of truncating, or double arithmetic that shows 28% for 0.29f.
TEST(LaunchProgress, LabelTruncatesThePercentage) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0%"}, {0.2f, "20%"}, {0.4f, "40%"}, {0.8f, "80%"}, {0.999f, "99%"}, {0.29f, "29%"}, {1.0f, "100%"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(LaunchProgress::label(value), text) << value;
}

}  // namespace
}  // namespace sprout
