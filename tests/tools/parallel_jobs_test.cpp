// Pack work spread over the engine's pool: every piece once, no more threads than asked for
// or than the pool allows, failures reported in index order, no deadlock on a full pool.
#include "tools/pack/parallel_jobs.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout::tools {
namespace {

using namespace std::chrono_literals;

struct Observed {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<int> runs;
  int inside = 0;
  int peak = 0;
};

void run_observed(size_t count, size_t threads, Observed& seen) {
  seen.runs.assign(count, 0);
  run_parallel(count, threads, [&](size_t i) {
    {
      std::lock_guard lock(seen.mutex);
      seen.threads.insert(std::this_thread::get_id());
      ++seen.runs[i];
      seen.peak = std::max(seen.peak, ++seen.inside);
    }
    std::this_thread::sleep_for(2ms);
    std::lock_guard lock(seen.mutex);
    --seen.inside;
  });
}

// Catches: `-j` taken past the pool's bound (threads outside the engine's 8), a piece run
// twice or skipped, and more pieces at once than threads asked for.
TEST(PackParallel, ThreadsStayWithinTheRequestAndThePool) {
  const size_t bound = engine::worker_pool().max_jobs();
  for (size_t requested : {size_t{1}, size_t{3}, size_t{16}}) {
    SCOPED_TRACE(requested);
    Observed seen;
    run_observed(40, requested, seen);
    for (size_t i = 0; i < seen.runs.size(); ++i) EXPECT_EQ(seen.runs[i], 1) << "piece " << i;
    EXPECT_LE(seen.threads.size(), std::min(requested, bound));
    EXPECT_LE(static_cast<size_t>(seen.peak), std::min(requested, bound));
    if (requested == 1) {
      EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

// Catches: a pack that waits forever for slots other work holds, or starts threads of its own.
TEST(PackParallel, FullPoolRunsEverythingOnTheCaller) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<std::shared_ptr<engine::JobHandle>> held;
  for (size_t i = 0; i < engine::worker_pool().max_jobs(); ++i) {
    if (auto h = engine::worker_pool().try_submit([gate] { gate.wait_for(10s); })) held.push_back(std::move(h));
  }
  Observed seen;
  run_observed(10, 8, seen);
  open.set_value();
  for (auto& h : held) h->wait();
  ASSERT_EQ(held.size(), engine::worker_pool().max_jobs());
  EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  for (int runs : seen.runs) EXPECT_EQ(runs, 1);
}

// Catches: a failing pack whose reported error depends on thread timing (a later piece's error
// instead of the first), or that returns before the pieces it started have ended.
TEST(PackParallel, FirstFailureInIndexOrderIsRethrownAfterAllEnd) {
  for (size_t threads : {size_t{1}, size_t{4}}) {
    std::atomic<int> inside{0};
    try {
      run_parallel(20, threads, [&](size_t i) {
        ++inside;
        std::this_thread::sleep_for(i == 3 ? 20ms : 1ms);
        --inside;
        if (i == 3 || i == 5) throw std::runtime_error("piece " + std::to_string(i));
      });
      ADD_FAILURE() << "no failure reported";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "piece 3") << threads;
    }
    EXPECT_EQ(inside.load(), 0) << "returned while pieces still ran";
  }
}

}  // namespace
}  // namespace sprout::tools
