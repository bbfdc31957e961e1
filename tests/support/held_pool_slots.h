// Takes slots of the engine's worker pool and holds them until release() or destruction, so a
// test can see what code does while the pool is full.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout::test {

class HeldPoolSlots {
 public:
  // Holds up to `count` slots (fewer when other jobs run); each gives up after ten seconds.
  explicit HeldPoolSlots(size_t count) {
    using namespace std::chrono_literals;
    for (size_t i = 0; i < count; ++i) {
      auto handle = engine::worker_pool().try_submit([gate = gate_] { gate.wait_for(10s); });
      if (handle) handles_.push_back(std::move(handle));
    }
  }
  ~HeldPoolSlots() { release(); }
  HeldPoolSlots(const HeldPoolSlots&) = delete;
  HeldPoolSlots& operator=(const HeldPoolSlots&) = delete;

  // Lets the held jobs end and waits until they have.
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
    for (auto& h : handles_) h->wait();
  }
  size_t held() const { return handles_.size(); }

 private:
  std::promise<void> open_;
  std::shared_future<void> gate_ = open_.get_future().share();
  std::vector<std::shared_ptr<engine::JobHandle>> handles_;
  bool released_ = false;
};

}  // namespace sprout::test
