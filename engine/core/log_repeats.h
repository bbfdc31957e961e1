// What a log sink writes when one entry comes again and again: the first copy, then nothing
// until a different entry arrives, a bound on count or time is reached, or the sink flushes;
// then one summary line "<first line> … repeated N times". A script that fails every frame
// thus writes a few lines a minute instead of filling the disk.
//
// Two entries are the same when kind, message and stack text are equal (a Lua error with its
// traceback is one entry). Not thread-safe: the sink that owns one guards it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/log.h"

namespace sprout::engine {

class RepeatCollapser {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    size_t max_repeats = 1000;                        // a summary at least this often ...
    Clock::duration max_wait = std::chrono::seconds(10);  // ... and at least this often
  };

  explicit RepeatCollapser(Limits limits) : limits_(limits) {}
  RepeatCollapser() : RepeatCollapser(Limits{}) {}

  // Appends to `out` what to write for `entry`, seen at `now`: a summary of the repeats of the
  // previous entry when this one differs or a bound is reached, and `entry` itself unless it
  // repeats the previous one.
  void feed(const LogEntry& entry, Clock::time_point now, std::vector<LogEntry>& out);

  // The summary of repeats not yet written, if any; the next entry starts afresh.
  std::optional<LogEntry> flush();

  static LogEntry summary(const LogEntry& repeated, size_t times);

 private:
  Limits limits_;
  std::optional<LogEntry> last_;
  size_t pending_ = 0;             // repeats of last_ not yet summarised
  Clock::time_point since_{};      // when last_ or its latest summary was written
};

}  // namespace sprout::engine
