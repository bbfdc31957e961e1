// Frame time as components read it. The clock is virtual in tests (a fixed delta per
// frame, frames as fast as possible) and real in interactive runs.
#pragma once

#include <cstdint>

namespace sprout::engine {

struct Time {
  double delta_time = 0;           // scaled, clamped to maximum_delta_time
  double unscaled_delta_time = 0;
  double time_scale = 1;
  double time = 0;                 // scaled seconds since start
  double unscaled_time = 0;
  double realtime_since_startup = 0;
  double fixed_delta_time = 0.02;
  double fixed_time = 0;
  double maximum_delta_time = 1.0 / 3.0;
  int64_t frame_count = 0;
  int target_frame_rate = 60;
  bool in_fixed_time_step = false;
};

}  // namespace sprout::engine
