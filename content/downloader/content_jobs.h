// Worker-pool jobs of the content flows (extraction, digests). The frame-stepped task that
// starts a job polls its busy flag once per frame; a job never blocks the main thread: when
// every slot of the pool is taken the start is retried next frame.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/task.h"
#include "engine/io/worker_pool.h"

namespace sprout {

// The pool the content flows run on: the engine's one pool (engine/io/worker_pool.h).
inline engine::WorkerPool& content_worker_pool() { return engine::worker_pool(); }

// Starts `job` on the pool (retrying each frame while the pool is full) and waits until it has
// ended. `failed`, when given, is set when the job threw.
engine::Task run_job(std::function<void()> job, bool* failed = nullptr);

// Runs body(i) for every i below `count` on up to `jobs` pool jobs, which take the indices in
// turn, and waits until every job has ended (at least one job is started, retrying each frame
// while the pool is full). When the waiting task is stopped the jobs stop after the index they
// are on; `body` must therefore own or share everything it touches.
engine::Task parallel_for(size_t count, std::function<void(size_t)> body, int jobs);

// Set when the task that started a job is stopped, so the job can give up early. The task
// keeps a CancelOnExit; its destruction (the task ended or was stopped) raises the flag.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
CancelFlag make_cancel_flag();

class CancelOnExit {
 public:
  explicit CancelOnExit(CancelFlag flag) : flag_(std::move(flag)) {}
  ~CancelOnExit() {
    if (flag_) flag_->store(true);
  }
  CancelOnExit(const CancelOnExit&) = delete;
  CancelOnExit& operator=(const CancelOnExit&) = delete;

 private:
  CancelFlag flag_;
};

}  // namespace sprout
