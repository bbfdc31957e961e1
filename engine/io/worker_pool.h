// A small pool of threads for blocking work (file writes, extraction, decoding) that the
// frame loop must not wait on. At most max_jobs jobs run at once; there is no queue behind
// them: a submitter waits for a free slot instead, which bounds memory held by pending work.
// The process has one: worker_pool() below; every job of the system runs there.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/io/job_handle.h"

namespace sprout::engine {

class WorkerPool {
 public:
  static constexpr size_t kDefaultMaxJobs = 8;

  // `max_jobs` below 1 is taken as 1. Threads are started as the first jobs need them.
  explicit WorkerPool(size_t max_jobs = kDefaultMaxJobs);
  // Lets every accepted job finish, then joins the threads. No submitter may still be blocked.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts `job` on a pool thread, first blocking while max_jobs jobs run. An exception
  // thrown by the job is caught and logged; the handle then reports failed().
  // A job must not call submit() on its own pool (all slots may be its siblings'): use
  // try_submit() there.
  std::shared_ptr<JobHandle> submit(std::function<void()> job);
  // As submit(), but returns nullptr at once when every slot is taken.
  std::shared_ptr<JobHandle> try_submit(std::function<void()> job);

  size_t max_jobs() const;
  // Jobs accepted and not yet ended.
  size_t running() const;
  // Callers currently blocked in submit() waiting for a slot.
  size_t blocked_submitters() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The engine's pool: every job of the process (extraction, digests, packing) takes its slots
// here, so at most kDefaultMaxJobs run at once whoever started them. Created on first use and
// never destroyed: a job may still be finishing when the process exits, and joining it from a
// static destructor would race the rest of the shutdown.
WorkerPool& worker_pool();

// True while a job on the engine's pool has not ended (`sprout run` paces its virtual clock by it).
bool jobs_running();

}  // namespace sprout::engine
