// A test fixture owning an engine on the virtual clock, with fresh temporary folders for the
// writable data, the package assets and the cache, and a capture of the log.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sprout::test {

// A folder under the system temp directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Rebuilds the engine (for example with another profile); folders stay.
  void restart_engine(const std::function<void(engine::EngineOptions&)>& tweak = {});

  engine::Engine& engine() { return *engine_; }
  // Runs frames until pred() holds; fails the test when max_frames pass first.
  bool run_until(const std::function<bool()>& pred, int64_t max_frames = 600);
  void run_frames(int64_t n) { engine_->run_frames(n); }
  // For work that waits on the network or other threads: steps frames, letting the web system
  // wait up to a millisecond for sockets between them, until pred() holds or max_seconds of
  // wall time pass (then the test fails). Frame counts are no bound for such waits.
  bool run_until_io(const std::function<bool()>& pred, double max_seconds = 20);

  TempDir root_;
  std::string data_dir_;
  std::string assets_dir_;
  std::string cache_dir_;
  engine::ScopedLogCapture log_;

 private:
  engine::EngineOptions base_options() const;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace sprout::test
