#include "content/update/file_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "content/downloader/content_jobs.h"
#include "content/downloader/md5.h"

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
};

FileCheckBatch::FileCheckBatch(std::vector<FileCheckEntry> entries) : state_(std::make_shared<State>()) {
  state_->entries = std::move(entries);
  state_->outcomes.resize(state_->entries.size());
}

FileCheckBatch::~FileCheckBatch() = default;

engine::Task FileCheckBatch::run(int jobs) {
  auto state = state_;
  // Small lists are not worth more than one job; a job that threw leaves its entries as
  // downloads, the safe answer.
  int useful =
      static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), (state->entries.size() + 63) / 64));
  engine::Task child = parallel_for(
      state->entries.size(), [state](size_t i) { state->outcomes[i] = check_file(state->entries[i]); }, useful);
  co_await std::move(child);
}

const std::vector<FileCheckEntry>& FileCheckBatch::entries() const { return state_->entries; }

const std::vector<FileCheckOutcome>& FileCheckBatch::outcomes() const { return state_->outcomes; }

}  // namespace sprout
