// Notices a transfer that receives nothing for a while. The web layer gives up on a silent
// server only after its own long limit; content downloads may set a shorter one so that a
// stalled server ends in the failure path quickly.
#pragma once

#include <chrono>
#include <cstdint>

namespace sprout::CustomDownloader {

class StallWatch {
 public:
  // Seconds of silence (wall clock) after which stalled() turns true; 0 or less: never.
  void set_limit(double seconds);
  double limit() const { return limit_; }

  // Fed with the bytes received so far, once per frame; true once that count has not moved
  // for the limit.
  bool stalled(uint64_t received);

 private:
  double limit_ = 0;
  bool started_ = false;
  uint64_t last_bytes_ = 0;
  std::chrono::steady_clock::time_point last_change_;
};

}  // namespace sprout::CustomDownloader
