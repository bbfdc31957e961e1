/*
 * Hashes a file on a pool worker while its writer is still adding to it. advance and finish
 * publish how many leading bytes may be read; the worker reads up to that count, then sleeps until
 * it grows. Call start first, then advance as data lands, finish with the total, wait, and read
 * digest. The job shares ownership of the state, so the object may go away while it runs.
 */
#include "content/update/growing_file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "content/downloader/content_jobs.h"
#include "content/downloader/md5.h"
#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout {
namespace {
constexpr size_t kReadBytes = 1u << 20;
}

struct GrowingFileDigest::State {
  std::string path;
  std::mutex mutex;
  std::condition_variable wake;
  uint64_t available = 0;
  bool final = false;
  std::atomic<bool> cancelled{false};
  std::string digest;  // set by the job when it ends
  std::shared_ptr<engine::JobHandle> handle;

  void work() {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<uint8_t> buffer(kReadBytes);
    CustomDownloader::Md5 md5;
    uint64_t offset = 0;
    bool ok = true;
    for (;;) {
      uint64_t limit;
      bool done;
      {
        std::unique_lock lock(mutex);
        // cancel stores its flag without the mutex, so its notify can slip in between the test and
        // the sleep; the 20 ms limit bounds that loss.
        wake.wait_for(lock, std::chrono::milliseconds(20),
                      [&] { return cancelled.load() || final || available > offset; });
        if (cancelled.load()) {
          ok = false;
          break;
        }
        limit = available;
        done = final;
      }
      while (offset < limit) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), limit - offset));
        ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file is shorter than announced, which fails the digest instead of waiting
        // for more.
        if (n <= 0) {
          ok = false;
          break;
        }
        md5.update(buffer.data(), static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
        if (cancelled.load(std::memory_order_relaxed)) {
          ok = false;
          break;
        }
      }
      if (!ok) break;
      if (done && offset >= limit) break;
    }
    ::close(fd);
    // An empty string stands for no digest: the job was cancelled or a read failed.
    std::string result = ok ? md5.hex() : std::string();
    std::lock_guard lock(mutex);
    digest = std::move(result);
  }
};

GrowingFileDigest::GrowingFileDigest(std::string path) : state_(std::make_shared<State>()) {
  state_->path = std::move(path);
}

GrowingFileDigest::~GrowingFileDigest() { cancel(); }

bool GrowingFileDigest::start() {
  if (state_->handle) return true;
  auto state = state_;
  state_->handle = content_worker_pool().try_submit([state] { state->work(); });
  return static_cast<bool>(state_->handle);
}

bool GrowingFileDigest::started() const { return static_cast<bool>(state_->handle); }

void GrowingFileDigest::advance(uint64_t bytes) {
  {
    std::lock_guard lock(state_->mutex);
    if (bytes <= state_->available) return;
    state_->available = bytes;
  }
  state_->wake.notify_one();
}

// Without this call or cancel the job keeps its worker, looping every 20 ms.
void GrowingFileDigest::finish(uint64_t bytes) {
  {
    std::lock_guard lock(state_->mutex);
    state_->available = bytes;
    state_->final = true;
  }
  state_->wake.notify_one();
}

void GrowingFileDigest::cancel() {
  state_->cancelled.store(true);
  state_->wake.notify_one();
}

engine::Task GrowingFileDigest::wait() {
  // Keeps the state alive across the suspension should the object be destroyed meanwhile.
  auto state = state_;
  if (!state->handle) co_return;
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(state->handle));
    co_await wait;
  }
}

std::string GrowingFileDigest::digest() const {
  std::lock_guard lock(state_->mutex);
  return state_->digest;
}

// The job writes to a string it co-owns and out is filled only after it ended, so an abandoned
// wait leaves the job no dangling pointer. A hash that cannot be had gives an empty string.
engine::Task digest_file_job(std::string path, std::string* out) {
  auto result = std::make_shared<std::string>();
  std::function<void()> job = [path, result] { *result = CustomDownloader::md5_file_hex(path).value_or(""); };
  {
    engine::Task child = run_job(std::move(job));
    co_await std::move(child);
  }
  *out = *result;
}

}  // namespace sprout
