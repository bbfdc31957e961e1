/*
 * Fetches one file of known size as several byte ranges at once, with one request and one handler
 * per range, all sharing a single file. The constructor works out the ranges, creates the file,
 * prepares the pairs and only then sends. A waiting task polls keep_waiting(), which judges the
 * download by the first block that is still incomplete, so trouble in a later block shows once
 * those before it are complete. Failures go through fail(), which ends the wait for good.
 */
#include "content/downloader/multi_webrequest.h"

#include <filesystem>

#include "content/downloader/multi_custom_downloader.h"
#include "content/downloader/shared_file.h"
#include "engine/core/log.h"
#include "engine/web/web_request.h"

namespace sprout::CustomDownloader {

std::vector<MultiWebrequest::Block> MultiWebrequest::split(int64_t total, int count) {
  std::vector<Block> blocks;
  if (total <= 0 || count <= 0) return blocks;
  // Rounded up, so the last block is the one that comes out shorter: 10 bytes in 4 blocks gives b
  // = 3 and the ranges 0-2, 3-5, 6-8 and 9-9.
  int64_t b = (total + count - 1) / count;
  int64_t last_length = total - b * (count - 1);
  // 10 bytes in 6 blocks gives b = 2 and 10 - 2 * 5 = 0 for the last one; the empty result makes
  // the constructor fail.
  if (last_length <= 0) return blocks;
  for (int i = 0; i < count; ++i) {
    int64_t first = b * i;
    int64_t length = i == count - 1 ? last_length : b;
    blocks.push_back({first, first + length - 1});
  }
  return blocks;
}

MultiWebrequest::MultiWebrequest(std::string url, std::string local_file, int64_t total_size, int block_count,
                                 double stall_seconds)
    : url_(std::move(url)), file_(std::make_shared<SharedFile>()), _blockCount(block_count) {
  stall_.set_limit(stall_seconds);
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(local_file).parent_path();
  // The error code is dropped here because a missing folder makes create_fresh() fail with a
  // reason of its own.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  blocks_ = split(total_size, block_count);
  if (blocks_.empty()) {
    fail("cannot split " + std::to_string(total_size) + " bytes into " + std::to_string(block_count) +
         " non-empty blocks");
    return;
  }
  if (!file_->create_fresh(local_file)) {
    fail(file_->error());
    return;
  }
  for (const Block& block : blocks_) {
    auto handler = std::make_shared<MultiCustomDownloader>(file_, block.first, block.last - block.first + 1);
    auto request = engine::WebRequest::get(url_);
    request->set_header("Accept-Encoding", "");
    request->set_range(static_cast<uint64_t>(block.first), block.last);
    request->set_stream_handler(handler, kBufferBytes);
    // Both lists grow together: keep_waiting() pairs requests_[i] with handlers_[i] and
    // blocks_[i].
    handlers_.push_back(handler);
    requests_.push_back(request);
  }
  for (auto& r : requests_) r->send();
}

MultiWebrequest::~MultiWebrequest() { Dispose(); }

void MultiWebrequest::fail(const std::string& why) const {
  engine::Log::info("MultiWebRequest:" + why);
  IsError_ = true;
  finished_ = true;
}

bool MultiWebrequest::keep_waiting() const {
  if (finished_) return false;
  // Runs a copy, so a callback that replaces OnProgress does not destroy itself while running.
  if (auto cb = OnProgress) {
    cb(Progress());
    if (disposed_) return true;  // cancelled from the callback
  }
  int first_incomplete = -1;
  for (size_t i = 0; i < requests_.size(); ++i) {
    if (handlers_[i]->complete()) {
      if (!requests_[i]->is_done()) requests_[i]->abort();
    } else if (first_incomplete < 0) {
      first_incomplete = static_cast<int>(i);
    }
  }
  if (first_incomplete < 0) {
    finished_ = true;
    return false;
  }
  auto& r = *requests_[static_cast<size_t>(first_incomplete)];
  const auto& h = *handlers_[static_cast<size_t>(first_incomplete)];
  // Another block is now in front. Setting the same limit again restarts the silence clock, so
  // this block is not timed from its predecessor's last byte.
  if (stall_block_ != first_incomplete) {
    stall_block_ = first_incomplete;
    stall_.set_limit(stall_.limit());
  }
  if (!r.is_done() && stall_.stalled(static_cast<uint64_t>(h.received()))) r.abort();
  bool aborted = r.error() == engine::WebRequest::kAbortedError;
  long status = r.status();
  const char* completeness = h.complete() ? "True" : "False";
  // A status of 0 or less means no response yet. An aborted request is let in even if it counts as
  // an HTTP error, so that a failed write is reported ahead of the abort.
  if ((!r.has_http_error() || aborted) && (status <= 0 || status == 200 || status == 206)) {
    if (h.write_failed()) {
      fail(file_->error() + "  " + completeness);
    } else if (r.is_done()) {
      // Over without its bytes: waiting on would never end.
      fail(r.error().empty() ? std::string("body ended early") + "  " + completeness : r.error() + "  " + completeness);
    } else if (status == 200 && blocks_[static_cast<size_t>(first_incomplete)].first > 0) {
      // The server ignored the range: its bytes start at 0, not at this block.
      r.abort();
      fail(std::to_string(status));
    } else {
      return true;
    }
    return false;
  }
  if (r.has_http_error()) {
    fail(r.error() + "  " + completeness);
  } else {
    fail(std::to_string(status));
  }
  return false;
}

float MultiWebrequest::Progress() const {
  if (_blockCount <= 0) return 0.f;
  double sum = 0;
  // Blocks weigh the same whatever their length: 1, 0.5, 0.5 and 0 give 2 / 4 = 0.5.
  for (int i = 0; i < _blockCount; ++i) {
    sum += static_cast<size_t>(i) < handlers_.size() ? handlers_[static_cast<size_t>(i)]->progress() : 1.0;
  }
  return static_cast<float>(sum / _blockCount);
}

void MultiWebrequest::Dispose() {
  // Set first, because keep_waiting() checks it right after a callback that may have called this.
  disposed_ = true;
  file_->close();
  for (auto& r : requests_) {
    if (!r->is_done()) r->abort();
  }
}

}  // namespace sprout::CustomDownloader
