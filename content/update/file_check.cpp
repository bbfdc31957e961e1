#include "content/update/file_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "content/downloader/md5.h"
#include "content/downloader/content_jobs.h"
#include "engine/io/job_handle.h"
#include "engine/io/worker_pool.h"

namespace sprout {
namespace {

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool holds(const std::string& path, const std::string& digest) {
  auto got = CustomDownloader::md5_file_hex(path);
  return got && *got == digest;
}

}  // namespace

FileCheckOutcome check_file(const FileCheckEntry& e) {
  FileCheckOutcome out;
  std::string pending = e.installed + "_";
  if (is_file(pending)) {
    if (holds(pending, e.digest)) {
      out.result = FileCheckResult::PendingReady;
      return out;
    }
    out.stale_pending = true;
  }
  if (e.listed && is_file(e.installed) && holds(e.installed, e.digest)) {
    out.result = FileCheckResult::UpToDate;
    return out;
  }
  out.result = FileCheckResult::Download;
  return out;
}

struct FileCheckBatch::State {
  std::vector<FileCheckEntry> entries;
  std::vector<FileCheckOutcome> outcomes;
  std::atomic<size_t> next{0};
  CancelFlag cancelled = make_cancel_flag();

  void work() {
    for (;;) {
      if (cancelled->load(std::memory_order_relaxed)) return;
      size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= entries.size()) return;
      outcomes[i] = check_file(entries[i]);
    }
  }
};

FileCheckBatch::FileCheckBatch(std::vector<FileCheckEntry> entries) : state_(std::make_shared<State>()) {
  state_->entries = std::move(entries);
  state_->outcomes.resize(state_->entries.size());
}

FileCheckBatch::~FileCheckBatch() { state_->cancelled->store(true); }

engine::Task FileCheckBatch::run(int jobs) {
  auto state = state_;
  CancelOnExit guard(state->cancelled);
  if (state->entries.empty()) co_return;
  size_t wanted = static_cast<size_t>(std::clamp(jobs, 1, 8));
  wanted = std::min(wanted, (state->entries.size() + 63) / 64);
  std::vector<std::shared_ptr<engine::JobHandle>> handles;
  auto& pool = content_worker_pool();
  while (handles.empty()) {
    for (size_t i = handles.size(); i < wanted; ++i) {
      auto h = pool.try_submit([state] { state->work(); });
      if (!h) break;
      handles.push_back(std::move(h));
    }
    if (handles.empty()) co_await engine::next_frame();
  }
  // Named, not a temporary inside the co_await: GCC 12 mishandles those with destructors.
  std::function<bool()> all_ended = [handles] {
    for (const auto& h : handles) {
      if (h->busy()) return false;
    }
    return true;
  };
  auto wait = engine::wait_until(std::move(all_ended));
  co_await wait;
  // A job that threw left its entries as downloads, the safe answer.
}

const std::vector<FileCheckEntry>& FileCheckBatch::entries() const { return state_->entries; }

const std::vector<FileCheckOutcome>& FileCheckBatch::outcomes() const { return state_->outcomes; }

}  // namespace sprout
