// The caller's side of one worker-pool job: a busy flag that a frame-stepped task polls, and
// a wait object so a task can simply wait on the job.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/wait_object.h"

namespace sprout::engine {

class JobHandle : public WaitObject {
 public:
  // True from submission until the job has returned or thrown. Safe from any thread.
  bool busy() const { return busy_.load(std::memory_order_acquire); }
  // True once the job has ended by throwing (the exception was logged).
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  bool keep_waiting() const override { return busy(); }

  // Blocks the calling thread until the job has ended. Not for the main thread's frame loop.
  void wait() const;
  // As wait(), bounded; false when the job was still busy at the time-out.
  bool wait_for(std::chrono::milliseconds timeout) const;

  // Called by the pool when the job has ended.
  void finish(bool failed);

 private:
  std::atomic<bool> busy_{true};
  std::atomic<bool> failed_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
};

}  // namespace sprout::engine
