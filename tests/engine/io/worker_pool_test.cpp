// The worker pool: the bound on concurrent jobs, busy flags, exceptions, shutdown.
#include "engine/io/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace sprout::engine {
namespace {

using namespace std::chrono_literals;
constexpr auto kLimit = 10s;  // every wait below is bounded by this

// Polls `pred` until it holds or the limit passes; the result is what the test asserts on.
bool eventually(const std::function<bool()>& pred) {
  auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Jobs that hold their slot until the test lets a number of them go.
class Gate {
 public:
  // Blocks a job; counts it as running while it waits.
  void pass() {
    std::unique_lock lock(mutex_);
    ++inside_;
    peak_ = std::max(peak_, inside_);
    changed_.notify_all();
    changed_.wait_for(lock, kLimit, [this] { return tickets_ > 0; });
    --tickets_;
    --inside_;
  }
  void release(int n) {
    std::lock_guard lock(mutex_);
    tickets_ += n;
    changed_.notify_all();
  }
  int inside() {
    std::lock_guard lock(mutex_);
    return inside_;
  }
  int peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  int peak_ = 0;
  int tickets_ = 0;
};

// Catches: more than 8 jobs running at once, or a ninth submitter that doesn't wait for a
// slot (or never gets one when a job ends).
TEST(WorkerPool, NinthSubmitterBlocksUntilAJobEnds) {
  WorkerPool pool;
  Gate gate;
  std::vector<std::shared_ptr<JobHandle>> handles;
  for (int i = 0; i < 8; ++i) handles.push_back(pool.submit([&] { gate.pass(); }));
  ASSERT_TRUE(eventually([&] { return gate.inside() == 8; }));

  std::atomic<bool> ninth_ran{false};
  auto ninth = std::async(std::launch::async, [&] { return pool.submit([&] { ninth_ran = true; }); });
  ASSERT_TRUE(eventually([&] { return pool.blocked_submitters() == 1; }));
  EXPECT_FALSE(ninth_ran.load());
  EXPECT_EQ(pool.running(), 8u);
  EXPECT_EQ(pool.try_submit([] {}), nullptr);

  gate.release(1);
  ASSERT_EQ(ninth.wait_for(kLimit), std::future_status::ready);
  auto ninth_handle = ninth.get();
  ASSERT_TRUE(ninth_handle->wait_for(kLimit));
  EXPECT_TRUE(ninth_ran.load());

  gate.release(7);
  for (auto& h : handles) ASSERT_TRUE(h->wait_for(kLimit));
  EXPECT_EQ(gate.peak(), 8);
  EXPECT_EQ(pool.running(), 0u);
}

// Catches: a smaller bound that isn't honoured when many threads submit at once.
TEST(WorkerPool, BoundHoldsUnderConcurrentSubmitters) {
  WorkerPool pool(3);
  std::atomic<int> inside{0}, peak{0}, done{0};
  auto job = [&] {
    int now = ++inside;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::yield();
    --inside;
    ++done;
  };
  std::vector<std::thread> submitters;
  for (int t = 0; t < 6; ++t) {
    submitters.emplace_back([&] {
      for (int i = 0; i < 50; ++i) pool.submit(job);
    });
  }
  for (auto& s : submitters) s.join();
  ASSERT_TRUE(eventually([&] { return done.load() == 300; }));
  EXPECT_LE(peak.load(), 3);
}

// Catches: a pool that starts surplus threads when a slot frees up just before its thread
// turns idle, so the thread count creeps above the bound over time.
TEST(WorkerPool, ThreadsNeverExceedTheBound) {
  WorkerPool pool(4);
  std::mutex mutex;
  std::set<std::thread::id> ids;
  for (int wave = 0; wave < 50; ++wave) {
    std::vector<std::shared_ptr<JobHandle>> handles;
    for (int i = 0; i < 4; ++i) {
      handles.push_back(pool.submit([&] {
        std::lock_guard lock(mutex);
        ids.insert(std::this_thread::get_id());
      }));
    }
    for (auto& h : handles) ASSERT_TRUE(h->wait_for(kLimit));
  }
  EXPECT_LE(ids.size(), 4u);
}

// Catches: a busy flag (or wait object) that turns false before the job has finished, or
// never does.
TEST(WorkerPool, BusyFlagFollowsTheJob) {
  WorkerPool pool;
  Gate gate;
  std::atomic<bool> finished{false};
  auto handle = pool.submit([&] {
    gate.pass();
    finished = true;
  });
  const WaitObject& wait = *handle;
  ASSERT_TRUE(eventually([&] { return gate.inside() == 1; }));
  EXPECT_TRUE(handle->busy());
  EXPECT_TRUE(wait.keep_waiting());
  EXPECT_FALSE(handle->wait_for(0ms));

  gate.release(1);
  ASSERT_TRUE(eventually([&] { return !handle->busy(); }));
  EXPECT_TRUE(finished.load());  // the job's effects are visible once busy() is false
  EXPECT_FALSE(wait.keep_waiting());
  EXPECT_FALSE(handle->failed());
}

// Catches: a job exception that terminates the process, goes unlogged, leaks its slot or
// leaves the handle busy.
TEST(WorkerPool, JobExceptionsAreLoggedAndContained) {
  ScopedLogCapture log;
  WorkerPool pool(1);
  auto a = pool.submit([] { throw std::runtime_error("boom-42"); });
  auto b = pool.submit([] { throw 7; });
  ASSERT_TRUE(a->wait_for(kLimit));
  ASSERT_TRUE(b->wait_for(kLimit));
  EXPECT_TRUE(a->failed());
  EXPECT_TRUE(b->failed());
  EXPECT_TRUE(log->contains("boom-42"));
  EXPECT_TRUE(log->contains("unknown exception"));

  std::atomic<bool> ran{false};
  auto c = pool.submit([&] { ran = true; });  // the single slot was given back
  ASSERT_TRUE(c->wait_for(kLimit));
  EXPECT_TRUE(ran.load());
  EXPECT_FALSE(c->failed());
}

// Catches: a destructor that drops accepted jobs or returns while they still run.
TEST(WorkerPool, DestructorRunsAcceptedJobsAndJoins) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(8);
    for (int i = 0; i < 8; ++i) {
      pool.submit([&] {
        std::this_thread::sleep_for(5ms);
        ++done;
      });
    }
  }
  EXPECT_EQ(done.load(), 8);
}

}  // namespace
}  // namespace sprout::engine
