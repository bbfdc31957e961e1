// Golden-image checks for render tests: compares a rendered image with a PNG kept under tests/
// in the source tree. Each channel of each pixel may differ by up to `tolerance` (0..255). On a
// mismatch the actual image and a difference image (red where pixels differ beyond the
// tolerance, the golden dimmed elsewhere) are written to "golden-failures/" in the working
// directory, named after the golden, and the message says where.
//
// To make or refresh goldens, run the test with SPROUT_UPDATE_GOLDEN=1: the actual image is
// written over the golden and the check passes. Look at the new PNGs before committing them.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"

namespace sprout::test {

struct GoldenOptions {
  int tolerance = 2;
  // Pixels allowed beyond the tolerance (edges of anti-aliased shapes may move by one).
  int max_bad_pixels = 0;
};

// `golden` is relative to tests/, for example "gameplay/painting/golden/line.png".
::testing::AssertionResult matches_golden(const engine::Image& actual, const std::string& golden,
                                          GoldenOptions options = {});

}  // namespace sprout::test
