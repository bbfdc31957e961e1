// The engine's one worker pool: extraction takes its slots rather than starting threads of
// its own, still finishes when every slot is taken, and the engine reports its jobs.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"
#include "engine/io/zip_extract.h"
#include "tests/engine/io/zip_test_archives.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/held_pool_slots.h"

namespace sprout::engine {
namespace {

using namespace std::chrono_literals;
using HeldSlots = test::HeldPoolSlots;
using test::TempDir;

std::vector<uint8_t> archive_of(int files) {
  std::vector<test::ZipTestEntry> entries;
  for (int i = 0; i < files; ++i) entries.push_back({"f" + std::to_string(i), std::string(20000, 'a' + i % 26)});
  return test::build_zip(entries);
}

// Catches: a parallel extraction that makes a pool of its own (its threads are not counted by
// the engine's bound of 8), or one that waits forever for slots when the engine's are all taken.
TEST(EnginePool, ParallelExtractionTakesTheEnginesSlotsOrRunsAlone) {
  const std::vector<uint8_t> archive = archive_of(64);
  struct Case {
    const char* name;
    size_t held;
    bool helpers_expected;
  };
  for (const Case& c : {Case{"free pool", 0, true}, Case{"full pool", WorkerPool::kDefaultMaxJobs, false}}) {
    SCOPED_TRACE(c.name);
    HeldSlots slots(c.held);
    ASSERT_EQ(slots.held(), c.held);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    size_t peak_jobs = 0;
    ZipExtractOptions options;
    options.parallel = true;
    options.threads = 4;
    options.progress = [&](size_t, size_t) {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      peak_jobs = std::max(peak_jobs, worker_pool().running());
      std::this_thread::sleep_for(1ms);  // long enough for the helpers to take entries too
    };
    TempDir dir;
    ZipExtractResult result = extract_zip_memory(archive, dir.str(), options);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.files, 64u);
    EXPECT_LE(peak_jobs, WorkerPool::kDefaultMaxJobs);
    if (c.helpers_expected) {
      EXPECT_GT(peak_jobs, 0u) << "no job ran on the engine's pool";
      EXPECT_GT(threads.size(), 1u);
    } else {
      EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()}) << "threads outside the pool";
    }
  }
}

// Catches: the engine answering about some other pool than the one jobs run on, which lets
// `sprout run` race its virtual clock past running digests and extractions.
TEST(EnginePool, EngineReportsRunningJobs) {
  EXPECT_FALSE(jobs_running());
  HeldSlots slots(1);
  ASSERT_EQ(slots.held(), 1u);
  EXPECT_TRUE(jobs_running());
  slots.release();
  EXPECT_FALSE(jobs_running());
}

}  // namespace
}  // namespace sprout::engine
