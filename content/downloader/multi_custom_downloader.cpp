/*
 * Writes the chunks of one block into a shared file, advancing the offset and the received count
 * together so that each chunk lands right after the last. receive() returns false on an empty
 * chunk, on a failed write and once the block is full.
 */
#include "content/downloader/multi_custom_downloader.h"

#include <algorithm>

#include "content/downloader/shared_file.h"
#include "engine/core/log.h"

namespace sprout::CustomDownloader {

MultiCustomDownloader::MultiCustomDownloader(std::shared_ptr<SharedFile> file, int64_t start, int64_t length)
    : file_(std::move(file)), _start(start), _total(length) {
  engine::Log::info("   start:" + std::to_string(start) + "  total:" + std::to_string(length));
}

bool MultiCustomDownloader::receive(const uint8_t* data, size_t len) {
  if (len == 0) return false;
  // A server that sends more than the range asked for must not spill into the next block.
  int64_t room = _total - _receivedLen;
  // With 900 of 1000 bytes received, a chunk of 300 is cut to 100 and the rest dropped.
  size_t take = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(len)));
  if (take > 0 && !file_->write_at(static_cast<uint64_t>(_start), data, take)) {
    write_failed_ = true;
    return false;
  }
  _start += static_cast<int64_t>(take);
  _receivedLen += static_cast<int64_t>(take);
  return !complete();
}

float MultiCustomDownloader::progress() const {
  // An empty block counts as done, which also avoids dividing by zero.
  if (_total <= 0) return 1.f;
  return std::min(1.f, static_cast<float>(static_cast<double>(_receivedLen) / static_cast<double>(_total)));
}

}  // namespace sprout::CustomDownloader
