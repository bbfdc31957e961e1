// The body handler of one ranged block of a MultiWebrequest: writes each chunk at the block's
// current offset in the shared file, never past the block's end.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/web/stream_handler.h"

namespace sprout::CustomDownloader {

class SharedFile;

class MultiCustomDownloader : public engine::StreamHandler {
 public:
  // Logs "   start:" + start + "  total:" + length.
  MultiCustomDownloader(std::shared_ptr<SharedFile> file, int64_t start, int64_t length);

  bool receive(const uint8_t* data, size_t len) override;

  bool complete() const { return _receivedLen >= _total; }
  float progress() const;
  int64_t received() const { return _receivedLen; }
  bool write_failed() const { return write_failed_; }

 private:
  std::shared_ptr<SharedFile> file_;
  int64_t _start = 0;  // next write offset
  int64_t _total = 0;  // block length
  int64_t _receivedLen = 0;
  bool write_failed_ = false;
};

}  // namespace sprout::CustomDownloader
