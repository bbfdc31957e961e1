// The body handler of a streaming download: appends each chunk to the file and counts it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/web/stream_handler.h"

namespace sprout::CustomDownloader {

class SharedFile;

class SingleStreamingDownloader : public engine::StreamHandler {
 public:
  // `total` is the expected size (0 when unknown); a length the server announces replaces it.
  SingleStreamingDownloader(std::shared_ptr<SharedFile> file, int64_t total);

  // The file already holds `bytes` bytes and the body continues after them.
  void start_at(uint64_t bytes);
  // The body turned out to be the whole file after all: the file is emptied, counting restarts.
  bool restart();
  // Called once, before the first length or chunk of the body arrives; false stops the transfer.
  std::function<bool()> on_response;

  bool receive(const uint8_t* data, size_t len) override;
  void content_length(uint64_t length) override;
  void complete() override;

  // 0 while the total is unknown, else received / total, at most 1.
  float progress() const;
  int64_t total() const { return _total; }
  int64_t received() const { return _receivedLen; }
  // Bytes of this body actually written, whatever the progress says.
  uint64_t written() const { return written_; }
  // Bytes in the file: what it held before plus written().
  uint64_t file_bytes() const { return offset_ + written_; }
  bool body_complete() const { return complete_; }
  bool write_failed() const { return write_failed_; }
  // The length the server announced, -1 when it announced none.
  int64_t announced() const { return announced_; }

 private:
  std::shared_ptr<SharedFile> file_;
  int64_t _total = 0;
  int64_t _receivedLen = 0;
  bool response_seen();

  uint64_t offset_ = 0;
  uint64_t written_ = 0;
  bool response_seen_ = false;
  bool stopped_ = false;
  int64_t announced_ = -1;
  bool complete_ = false;
  bool write_failed_ = false;
};

}  // namespace sprout::CustomDownloader
