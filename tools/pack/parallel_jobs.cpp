/*
 * Hands out the indexes of a loop through one shared counter to the caller and to helper jobs from
 * the engine's pool. The caller runs the same loop as the helpers, then waits for them and
 * rethrows the kept exception, if there is one.
 */
#include "tools/pack/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout::tools {

void run_parallel(size_t count, size_t threads, const std::function<void(size_t)>& job) {
  if (count == 0) return;
  engine::WorkerPool& pool = engine::worker_pool();
  // 0 becomes 1, and 3 jobs never use more than 3 threads.
  threads = std::clamp<size_t>(threads, 1, std::min(count, pool.max_jobs()));
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  size_t failed_index = count;
  std::exception_ptr failure;
  // Catches everything itself: the pool would only log what escapes a job.
  auto worker = [&] {
    for (;;) {
      size_t i = next.fetch_add(1);
      if (i >= count || failed.load()) return;
      try {
        job(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        // Jobs already running may still fail after the first failure: if 5 fails and then 3, the
        // exception of 3 is kept.
        if (i < failed_index) {
          failed_index = i;
          failure = std::current_exception();
        }
        failed.store(true);
      }
    }
  };
  std::vector<std::shared_ptr<engine::JobHandle>> helpers;
  for (size_t t = 1; t < threads; ++t) {
    auto handle = pool.try_submit(worker);
    if (!handle) break;  // every slot taken: the threads we have will do
    helpers.push_back(std::move(handle));
  }
  worker();
  // The helpers hold references to the locals above, so none may outlive this frame.
  for (auto& h : helpers) h->wait();
  if (failure) std::rethrow_exception(failure);
}

size_t default_pack_threads() {
  unsigned n = std::thread::hardware_concurrency();
  return std::clamp<size_t>(n == 0 ? 1 : n, 1, engine::worker_pool().max_jobs());
}

}  // namespace sprout::tools
