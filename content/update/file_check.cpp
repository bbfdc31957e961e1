#include "content/update/file_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "content/downloader/content_jobs.h"
#include "content/downloader/md5.h"
#include "engine/core/log.h"

namespace sprout {
namespace {

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool holds(const std::string& path, const std::string& digest) {
  auto got = CustomDownloader::md5_file_hex(path);
  return got && CustomDownloader::same_digest(*got, digest);
}

}  // namespace

FileCheckOutcome check_file(const FileCheckEntry& e, const FileCheckCache* cache) {
  FileCheckOutcome out;
  // A file the stat cache vouches for is current; a pending copy beside it is then of no use
  // either way and is left for the check that next reads the file.
  std::optional<FileStamp> stamp = e.listed ? stamp_of(e.installed) : std::nullopt;
  const std::string* cached = cache && stamp ? cache->digest_for(e.installed, *stamp) : nullptr;
  if (cached && CustomDownloader::same_digest(*cached, e.digest)) {
    out.result = FileCheckResult::UpToDate;
    out.stamp = stamp;
    out.from_cache = true;
    return out;
  }
  std::string pending = e.installed + "_";
  if (is_file(pending)) {
    if (holds(pending, e.digest)) {
      out.result = FileCheckResult::PendingReady;
      return out;
    }
    out.stale_pending = true;
  }
  if (stamp && holds(e.installed, e.digest)) {
    out.result = FileCheckResult::UpToDate;
    out.stamp = stamp;
    return out;
  }
  out.result = FileCheckResult::Download;
  return out;
}

struct FileCheckBatch::State {
  std::vector<FileCheckEntry> entries;
  std::vector<FileCheckOutcome> outcomes;
  std::string cache_path;
  FileCheckCache cache;
};

FileCheckBatch::FileCheckBatch(std::vector<FileCheckEntry> entries, std::string cache_path)
    : state_(std::make_shared<State>()) {
  state_->entries = std::move(entries);
  state_->cache_path = std::move(cache_path);
  state_->outcomes.resize(state_->entries.size());
}

FileCheckBatch::~FileCheckBatch() = default;

engine::Task FileCheckBatch::run(int jobs) {
  auto state = state_;
  // Small lists are not worth more than one job; a job that threw leaves its entries as
  // downloads, the safe answer.
  int useful =
      static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), (state->entries.size() + 63) / 64));
  const bool cached = !state->cache_path.empty();
  const int64_t recent = stat_cache_recent_bound();
  if (cached) {
    engine::Task load = run_job([state] { state->cache = FileCheckCache::load(state->cache_path); });
    co_await std::move(load);
  }
  {
    const FileCheckCache* cache = cached ? &state->cache : nullptr;
    engine::Task child = parallel_for(
        state->entries.size(), [state, cache](size_t i) { state->outcomes[i] = check_file(state->entries[i], cache); },
        useful);
    co_await std::move(child);
  }
  if (!cached) co_return;
  // Every entry of the cache vouched for its file again: it stays as it is, no write.
  size_t hits = 0;
  for (const auto& o : state->outcomes) hits += o.from_cache;
  if (hits == state->entries.size() && hits == state->cache.size()) co_return;
  engine::Task save = run_job([state, recent] {
    FileCheckCache next;
    for (size_t i = 0; i < state->entries.size(); ++i) {
      const FileCheckOutcome& o = state->outcomes[i];
      if (o.result == FileCheckResult::UpToDate && o.stamp) {
        next.put(state->entries[i].installed, *o.stamp, state->entries[i].digest, recent);
      }
    }
    if (next == state->cache) return;  // nothing new: no write
    std::string error;
    if (!next.save(state->cache_path, &error)) engine::Log::warning("AppUpdateAndDownload>> " + error);
  });
  co_await std::move(save);
}

const std::vector<FileCheckEntry>& FileCheckBatch::entries() const { return state_->entries; }

const std::vector<FileCheckOutcome>& FileCheckBatch::outcomes() const { return state_->outcomes; }

}  // namespace sprout
