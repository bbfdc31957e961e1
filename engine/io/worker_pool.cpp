// Slots, not a backlog: `running` counts jobs accepted and not yet ended, and is never above
// max_jobs. A thread is started when a queued job has no idle thread to take it (a thread
// counts as idle from its creation, before it is first scheduled), so the number of threads
// is the peak number of concurrent jobs and every accepted job starts at once. A job's
// captured state is destroyed before its slot and busy flag are released, so a poller that
// sees busy() turn false also sees the job's resources let go.
#include "engine/io/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace sprout::engine {

struct WorkerPool::State {
  struct Item {
    std::function<void()> job;
    std::shared_ptr<JobHandle> handle;
  };

  size_t max_jobs = 1;
  mutable std::mutex mutex;
  std::condition_variable work_ready;  // threads wait here for a queued item
  std::condition_variable slot_free;   // submitters wait here for running < max_jobs
  std::deque<Item> queue;
  std::vector<std::thread> threads;
  size_t running = 0;
  size_t idle = 0;  // threads not holding an item: waiting, or started and not yet waiting
  size_t blocked = 0;
  bool stopping = false;

  void thread_main();
  // Needs the lock held and a slot already taken.
  std::shared_ptr<JobHandle> start(std::unique_lock<std::mutex>& lock, std::function<void()> job);
};

void WorkerPool::State::thread_main() {
  std::unique_lock lock(mutex);
  for (;;) {
    // This thread is already counted in `idle`: by start() when it was created, or below when
    // its last job ended.
    work_ready.wait(lock, [this] { return !queue.empty() || stopping; });
    --idle;
    if (queue.empty()) return;  // stopping, and nothing left to run
    Item item = std::move(queue.front());
    queue.pop_front();
    lock.unlock();

    bool failed = false;
    try {
      item.job();
    } catch (const std::exception& e) {
      failed = true;
      Log::exception(std::string("WorkerPool: job threw: ") + e.what(), {});
    } catch (...) {
      failed = true;
      Log::exception("WorkerPool: job threw an unknown exception", {});
    }
    item.job = nullptr;

    // Releasing the slot and turning idle happen under one lock hold, so a submitter never
    // sees a free slot without an idle thread and starts a surplus thread.
    lock.lock();
    --running;
    ++idle;
    slot_free.notify_one();
    item.handle->finish(failed);
  }
}

std::shared_ptr<JobHandle> WorkerPool::State::start(std::unique_lock<std::mutex>& lock,
                                                    std::function<void()> job) {
  auto handle = std::make_shared<JobHandle>();
  ++running;
  queue.push_back({std::move(job), handle});
  if (queue.size() > idle) {
    try {
      threads.emplace_back([this] { thread_main(); });
      ++idle;  // counted from now: a thread not yet scheduled will still take a queued job
    } catch (...) {
      queue.pop_back();
      --running;
      lock.unlock();
      slot_free.notify_one();
      throw;
    }
  }
  lock.unlock();
  work_ready.notify_one();
  return handle;
}

WorkerPool::WorkerPool(size_t max_jobs) : state_(std::make_unique<State>()) {
  state_->max_jobs = max_jobs < 1 ? 1 : max_jobs;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->work_ready.notify_all();
  for (auto& t : state_->threads) t.join();
}

std::shared_ptr<JobHandle> WorkerPool::submit(std::function<void()> job) {
  std::unique_lock lock(state_->mutex);
  ++state_->blocked;
  state_->slot_free.wait(lock, [this] { return state_->running < state_->max_jobs; });
  --state_->blocked;
  return state_->start(lock, std::move(job));
}

std::shared_ptr<JobHandle> WorkerPool::try_submit(std::function<void()> job) {
  std::unique_lock lock(state_->mutex);
  if (state_->running >= state_->max_jobs) return nullptr;
  return state_->start(lock, std::move(job));
}

size_t WorkerPool::max_jobs() const { return state_->max_jobs; }

size_t WorkerPool::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

size_t WorkerPool::blocked_submitters() const {
  std::lock_guard lock(state_->mutex);
  return state_->blocked;
}

WorkerPool& worker_pool() {
  static auto* pool = new WorkerPool(WorkerPool::kDefaultMaxJobs);
  return *pool;
}

bool jobs_running() { return worker_pool().running() > 0; }

}  // namespace sprout::engine
