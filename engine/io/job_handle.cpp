// The flag is atomic for pollers; the mutex and condition variable serve blocking waiters only.
#include "engine/io/job_handle.h"

namespace sprout::engine {

void JobHandle::wait() const {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !busy(); });
}

bool JobHandle::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return done_.wait_for(lock, timeout, [this] { return !busy(); });
}

void JobHandle::finish(bool failed) {
  {
    // Under the lock so that a waiter between its check and its sleep can't miss the wake-up.
    std::lock_guard lock(mutex_);
    failed_.store(failed, std::memory_order_release);
    busy_.store(false, std::memory_order_release);
  }
  done_.notify_all();
}

}  // namespace sprout::engine
