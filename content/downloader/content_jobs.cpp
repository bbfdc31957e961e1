#include "content/downloader/content_jobs.h"

#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout {

engine::WorkerPool& content_worker_pool() {
  // Never destroyed: a job may still be finishing when the process exits, and joining it from
  // a static destructor would race the rest of the shutdown.
  static auto* pool = new engine::WorkerPool(engine::WorkerPool::kDefaultMaxJobs);
  return *pool;
}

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

CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

}  // namespace sprout
