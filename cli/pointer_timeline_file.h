// The pointer timeline file of `sprout run --record` and `--replay`: JSON lines, a header line
// with the screen and the run's length, then one line per pointer event with the frame whose
// input phase took it in (docs/formats.md). A file comes from outside: every line is checked,
// and a bad one is refused with its line number, never half read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_system.h"

namespace sprout::cli {

struct PointerTimeline {
  int screen_width = 0;
  int screen_height = 0;
  int64_t frames = 0;  // the frames the recorded run lasted; every event lies within them
  std::vector<engine::RecordedPointerEvent> events;  // in frame order
};

// Reads and checks `path`; false with the reason (with the line it is on) when it is no
// pointer timeline, `out` untouched then.
bool load_pointer_timeline(const std::string& path, PointerTimeline* out, std::string* error);

// Writes `timeline` to `path` whole or not at all (the old file stays on a failure).
bool save_pointer_timeline(const std::string& path, const PointerTimeline& timeline, std::string* error);

}  // namespace sprout::cli
