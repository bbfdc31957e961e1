/*
 * Connects frame-stepped tasks to the worker pool: a task submits its job, yields a frame whenever
 * no handle comes back, then waits on the handle it got. The workers of parallel_for share one
 * block with the body, the next index and the cancel flag, so that state outlives the waiting task
 * if it is stopped.
 */
#include "content/downloader/content_jobs.h"

#include <algorithm>
#include <vector>

#include "engine/io/job_handle.h"

namespace sprout {

engine::Task run_job(std::function<void()> job, bool* failed) {
  std::shared_ptr<engine::JobHandle> handle;
  for (;;) {
    handle = content_worker_pool().try_submit(job);
    if (handle) break;
    co_await engine::next_frame();
  }
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(handle));
    co_await wait;
  }
  if (failed) *failed = handle->failed();
}

engine::Task parallel_for(size_t count, std::function<void(size_t)> body, int jobs) {
  if (count == 0) co_return;
  struct Shared {
    std::function<void(size_t)> body;
    std::atomic<size_t> next{0};
    size_t count = 0;
    CancelFlag cancelled = make_cancel_flag();
  };
  auto shared = std::make_shared<Shared>();
  shared->body = std::move(body);
  shared->count = count;
  CancelOnExit guard(shared->cancelled);
  auto work = [shared] {
    for (;;) {
      if (shared->cancelled->load(std::memory_order_relaxed)) return;
      // The atomic step gives each index to one worker only. Each worker that runs out overshoots
      // once: with count 3 and two workers, 0 to 2 are run while 3 and 4 end the loops.
      size_t i = shared->next.fetch_add(1, std::memory_order_relaxed);
      if (i >= shared->count) return;
      shared->body(i);
    }
  };
  auto& pool = content_worker_pool();
  size_t wanted = std::min({jobs < 1 ? size_t{1} : static_cast<size_t>(jobs), pool.max_jobs(), count});
  std::vector<std::shared_ptr<engine::JobHandle>> handles;
  // One accepted worker is enough, since it can take every index by itself, so a partly full pool
  // just means fewer workers.
  while (handles.empty()) {
    for (size_t i = handles.size(); i < wanted; ++i) {
      auto h = pool.try_submit(work);
      if (!h) break;
      handles.push_back(std::move(h));
    }
    if (handles.empty()) co_await engine::next_frame();
  }
  // Named, not a temporary inside the co_await: GCC 12 mishandles those with destructors.
  std::function<bool()> all_ended = [handles] {
    for (const auto& h : handles) {
      if (h->busy()) return false;
    }
    return true;
  };
  auto wait = engine::wait_until(std::move(all_ended));
  co_await wait;
}

CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

}  // namespace sprout
