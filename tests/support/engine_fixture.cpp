/*
 * Gives each test an engine working in data, assets and cache folders under its own root, and
 * steps that engine until a condition holds. The folders are made before the engine is constructed
 * from base_options, and a restart uses the same options again, so files in them carry over unless
 * the tweak points elsewhere.
 */
#include "tests/support/engine_fixture.h"

#include <atomic>
#include <chrono>
#include <random>
#include <unistd.h>

#include "engine/web/engine_web.h"

namespace sprout::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto name = "sprout-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(rd());
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which in a destructor would
  // end the process.
  std::filesystem::remove_all(path_, ec);
}

EngineTest::EngineTest()
    : data_dir_(root_ / "data"), assets_dir_(root_ / "assets"), cache_dir_(root_ / "cache") {
  std::filesystem::create_directories(data_dir_);
  std::filesystem::create_directories(assets_dir_);
  std::filesystem::create_directories(cache_dir_);
  engine_ = std::make_unique<engine::Engine>(base_options());
}

EngineTest::~EngineTest() { engine_.reset(); }

engine::EngineOptions EngineTest::base_options() const {
  engine::EngineOptions o;
  o.profile.persistent_data_path = data_dir_;
  o.profile.streaming_assets_path = assets_dir_;
  o.profile.data_path = root_ / "app";
  o.profile.temporary_cache_path = cache_dir_;
  return o;
}

void EngineTest::restart_engine(const std::function<void(engine::EngineOptions&)>& tweak) {
  // Assigning the new engine directly would construct it while the old one still lives; the reset
  // keeps the two from overlapping.
  engine_.reset();
  auto o = base_options();
  if (tweak) tweak(o);
  engine_ = std::make_unique<engine::Engine>(o);
}

bool EngineTest::run_until(const std::function<bool()>& pred, int64_t max_frames) {
  bool ok = engine_->run_until(pred, max_frames);
  EXPECT_TRUE(ok) << "condition not reached within " << max_frames << " frames";
  return ok;
}

bool EngineTest::run_until_io(const std::function<bool()>& pred, double max_seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
  while (!pred()) {
    // Checked only after `pred` has failed, so a condition met by the last step passes even past
    // the deadline.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "condition not reached within " << max_seconds << " s";
      return false;
    }
    engine_->step();
    // Waits for I/O only while still unmet, so `pred` can run twice per pass and must tolerate
    // repeated calls.
    if (!pred()) engine::web_system_of(*engine_).idle(0.001);
  }
  return true;
}

}  // namespace sprout::test
