/*
 * Appends each chunk of a body to the shared file and keeps two counts: written_ for this body
 * alone, _receivedLen for the progress, kept bytes included. Whichever comes first, a length or a
 * chunk, asks on_response once, and a refusal holds for the rest of the body. start_at() belongs
 * before the transfer begins.
 */
#include "content/downloader/single_streaming_downloader.h"

#include <algorithm>

#include "content/downloader/shared_file.h"

namespace sprout::CustomDownloader {

SingleStreamingDownloader::SingleStreamingDownloader(std::shared_ptr<SharedFile> file, int64_t total)
    : file_(std::move(file)), _total(total > 0 ? total : 0) {}

void SingleStreamingDownloader::start_at(uint64_t bytes) {
  offset_ = bytes;
  _receivedLen = static_cast<int64_t>(bytes);
}

bool SingleStreamingDownloader::restart() {
  offset_ = 0;
  _receivedLen = static_cast<int64_t>(written_);
  // Works only before the first chunk is written, as emptying the file later would lose part of
  // this body.
  if (written_ == 0 && file_->truncate()) return true;
  write_failed_ = true;
  return false;
}

bool SingleStreamingDownloader::response_seen() {
  if (!response_seen_) {
    response_seen_ = true;
    if (on_response && !on_response()) stopped_ = true;
  }
  return !stopped_;
}

bool SingleStreamingDownloader::receive(const uint8_t* data, size_t len) {
  if (len == 0 || !response_seen()) return false;
  if (!file_->append(data, len)) {
    write_failed_ = true;
    return false;
  }
  written_ += len;
  _receivedLen += static_cast<int64_t>(len);
  return true;
}

void SingleStreamingDownloader::content_length(uint64_t length) {
  if (!response_seen()) return;
  announced_ = static_cast<int64_t>(length);
  // The announced length covers this body only: resuming at 600 with 400 announced gives a total
  // of 1000.
  _total = static_cast<int64_t>(offset_ + length);
}

void SingleStreamingDownloader::complete() {
  complete_ = true;
  // Brings the progress to 1 when the total is known; written_ keeps the real count.
  _receivedLen = _total;
}

float SingleStreamingDownloader::progress() const {
  if (_total <= 0) return 0.f;
  return std::min(1.f, static_cast<float>(static_cast<double>(_receivedLen) / static_cast<double>(_total)));
}

}  // namespace sprout::CustomDownloader
