/*
 * Times how long a byte count stands still, on a clock that never jumps.
 */
#include "content/downloader/stall_watch.h"

namespace sprout::CustomDownloader {

void StallWatch::set_limit(double seconds) {
  limit_ = seconds > 0 ? seconds : 0;
  started_ = false;
}

bool StallWatch::stalled(uint64_t received) {
  if (limit_ <= 0) return false;
  auto now = std::chrono::steady_clock::now();
  // With a limit of 5, a count of 100 first seen at second 0 and unchanged at second 5 is stalled.
  if (!started_ || received != last_bytes_) {
    started_ = true;
    last_bytes_ = received;
    last_change_ = now;
    return false;
  }
  return std::chrono::duration<double>(now - last_change_).count() >= limit_;
}

}  // namespace sprout::CustomDownloader
